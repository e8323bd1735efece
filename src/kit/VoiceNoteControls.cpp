/*
 * Turns the state of one VoiceNote into a row of buttons and a refusal text. The note holds the
 * state: clicks go straight to its toggleRecord, togglePlay and deleteNote, and nothing here
 * changes a button in answer to a click. The note's phase, file and seconds signals lead to
 * refresh, which works out looks and visibility again from the note. The playback row makes its
 * own note from a stored file name and puts the same controls, without recording, behind a
 * caption.
 */
#include "kit/VoiceNoteControls.h"

#include "kit/Palette.h"
#include "kit/TextTime.h"
#include "kit/VoiceNote.h"
#include "platform/Symbols.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// The size is set in pixels and rounded to a whole one, so 12.5 gives 13. The lower bound of 1 is
// there because Qt refuses a pixel size of 0 or less.
QFont systemFont(double points, QFont::Weight weight = QFont::Normal) {
    QFont f(QStringLiteral("Noto Sans"));
    f.setPixelSize(qMax(1, qRound(points)));
    f.setWeight(weight);
    return f;
}

// Material glyphs sit a little smaller than text of the same size.
constexpr double symbolScale = 1.2;

// A plain capsule with a symbol and a text: filled, outlined, or both.
class CapsuleButton : public QAbstractButton {
public:
    explicit CapsuleButton(QWidget* parent)
        : QAbstractButton(parent) {
        setFont(systemFont(13, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The width follows the text and the size policy is fixed, so updateGeometry is what makes the
    // row ask for sizeHint again. Without it a longer text would be drawn into the old width.
    void setLook(const QString& symbol, const QString& text, const QColor& ink, const QColor& fill,
                 const QColor& outline) {
        m_symbol = symbol;
        m_ink = ink;
        m_fill = fill;
        m_outline = outline;
        setText(text);
        updateGeometry();
        update();
    }

    // With the 13 pixel font the symbol is round(13 × 1.2) = 16, so the width is 26 + 16 + 6 = 48
    // plus the text. paintEvent measures its content with the same terms; the two must change
    // together.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        const int h = padV * 2 + qMax(fm.height(), symbolPx());
        const int w = padH * 2 + symbolPx() + gap + fm.horizontalAdvance(text());
        return {w, h};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.setOpacity(0.7);
        // Half a unit in on each side, so that the outline, 1 wide and centred on the path, stays
        // inside the widget instead of losing its outer half.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        // A colour with alpha 0 leaves its part out, which is how one class serves filled and
        // outlined buttons.
        if (m_fill.alpha() > 0)
            p.fillPath(capsule, m_fill);
        if (m_outline.alpha() > 0)
            p.strokePath(capsule, QPen(m_outline, 1));
        const QFontMetrics fm(font());
        const int content = symbolPx() + gap + fm.horizontalAdvance(text());
        // At the width from sizeHint this comes to padH: (48 + text − 22 − text) / 2 = 13.
        const double x = (width() - content) / 2.0;
        Symbols::draw(p, QRectF(x, 0, symbolPx(), height()), m_symbol, m_ink, symbolPx());
        p.setFont(font());
        p.setPen(m_ink);
        // The extra unit is slack for the text width, which horizontalAdvance gives in whole
        // pixels; drawText clips to this rectangle.
        p.drawText(QRectF(x + symbolPx() + gap, 0, fm.horizontalAdvance(text()) + 1, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr int padH = 13;
    static constexpr int padV = 8;
    static constexpr int gap = 6;
    // Needs a font sized in pixels, as systemFont makes it: pixelSize() is -1 for a font sized in
    // points.
    int symbolPx() const { return qRound(font().pixelSize() * symbolScale); }

    QString m_symbol;
    QColor m_ink, m_fill, m_outline;
};

// The trash symbol in a faint 30 × 30 circle.
class RoundSymbolButton : public QAbstractButton {
public:
    RoundSymbolButton(const QString& symbol, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbol(symbol) {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.setOpacity(0.7);
        p.setPen(Qt::NoPen);
        p.setBrush(Color::white(0.12));
        p.drawEllipse(QRectF(rect()));
        Symbols::draw(p, QRectF(rect()), m_symbol, Color::withOpacity(Color::devaCream(), 0.8),
                      12 * symbolScale);
    }

private:
    QString m_symbol;
};

// QLabel draws plain text in the palette's WindowText colour. The label's own palette is copied
// first so that its other roles stay as they are.
void setTextColor(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace

const QString& VoiceNoteControls::refusalText() {
    static const QString text =
        QStringLiteral("Brak dostępu do mikrofonu — sprawdź ustawienia dźwięku systemu.");
    return text;
}

// The note is not owned, so the caller decides how long the pointer from note() stays valid.
// Without allowRecord, m_record and m_delete remain null, and refresh has to test them before use.
VoiceNoteControls::VoiceNoteControls(VoiceNote* note, bool allowRecord, QWidget* parent)
    : QWidget(parent)
    , m_note(note)
    , m_allowRecord(allowRecord) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    if (allowRecord) {
        auto* record = new CapsuleButton(this);
        record->setObjectName(QStringLiteral("record"));
        record->setToolTip(QStringLiteral("Notatka głosowa do 2 minut"));
        connect(record, &QAbstractButton::clicked, note, &VoiceNote::toggleRecord);
        row->addWidget(record, 0, Qt::AlignVCenter);
        m_record = record;
    }

    auto* play = new CapsuleButton(this);
    play->setObjectName(QStringLiteral("play"));
    connect(play, &QAbstractButton::clicked, note, &VoiceNote::togglePlay);
    row->addWidget(play, 0, Qt::AlignVCenter);
    m_play = play;

    if (allowRecord) {
        m_delete = new RoundSymbolButton(QStringLiteral("trash"), this);
        m_delete->setObjectName(QStringLiteral("delete"));
        m_delete->setToolTip(QStringLiteral("Usuń nagranie"));
        connect(m_delete, &QAbstractButton::clicked, note, &VoiceNote::deleteNote);
        row->addWidget(m_delete, 0, Qt::AlignVCenter);
    }

    m_refusal = new QLabel(refusalText(), this);
    m_refusal->setObjectName(QStringLiteral("refusal"));
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    m_refusal->setFont(systemFont(11));
    setTextColor(m_refusal, Color::hex(0xFFE3B0));
    // While the refusal shows, its stretch of 1 gives it the spare width to wrap in. While it is
    // hidden, the empty stretch after it takes that width and keeps the buttons at the left.
    row->addWidget(m_refusal, 1, Qt::AlignVCenter);
    row->addStretch(0);

    // One action of the note may send more than one of these signals. refresh only reads the note
    // and sets the result, so running it repeatedly does no harm.
    connect(note, &VoiceNote::phaseChanged, this, &VoiceNoteControls::refresh);
    connect(note, &VoiceNote::fileChanged, this, &VoiceNoteControls::refresh);
    connect(note, &VoiceNote::secondsChanged, this, &VoiceNoteControls::refresh);
    // The signals tell only of changes, and the note may already have a file or a phase when the
    // row is built.
    refresh();
}

// Sets everything from the note's present state, never from what was shown before. An idle note
// with a file, for example, offers recording anew, playback and deletion; an idle one without a
// file offers only recording.
void VoiceNoteControls::refresh() {
    const VoiceNote::Phase phase = m_note->phase();
    const bool recording = phase == VoiceNote::Phase::Recording;
    if (m_record) {
        // The cast holds because the constructor puts nothing but a CapsuleButton into m_record,
        // and likewise into m_play. The header knows both only as QAbstractButton, since the class
        // is local to this file.
        auto* record = static_cast<CapsuleButton*>(m_record);
        if (recording)
            record->setLook(QStringLiteral("stop.circle.fill"),
                            QStringLiteral("Stop · ") + clockText(m_note->seconds()), Qt::white,
                            Color::hex(0xE5484D), Color::clear());
        else
            record->setLook(QStringLiteral("mic.fill"),
                            m_note->hasFile() ? QStringLiteral("Nagraj od nowa")
                                              : QStringLiteral("Nagraj notatkę"),
                            Color::oceanInk(), Color::devaCream(), Color::clear());
    }
    // A file name alone is not enough: during a recording neither playback nor deletion is
    // offered, even if the note has a name by then.
    const bool playable = m_note->hasFile() && !recording;
    const bool playing = phase == VoiceNote::Phase::Playing;
    static_cast<CapsuleButton*>(m_play)->setLook(
        playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
        playing ? QStringLiteral("Zatrzymaj") : QStringLiteral("Odsłuchaj"), Color::devaCream(),
        Color::clear(), Color::withOpacity(Color::devaCream(), 0.7));
    // A hidden widget takes no room in a box layout, so the row closes up around it.
    m_play->setVisible(playable);
    if (m_delete)
        m_delete->setVisible(playable);
    m_refusal->setVisible(phase == VoiceNote::Phase::Denied);
}

// The note is a child of this widget and exists even when the file is missing, so note() is never
// null.
VoiceNotePlayback::VoiceNotePlayback(const QString& file, QWidget* parent)
    : QWidget(parent)
    , m_note(new VoiceNote(file, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Decided once, here: the row stays empty for the widget's life, even if the file turns up
    // later.
    if (!m_note->hasFile())
        return;
    auto* caption = new QLabel(QStringLiteral("Twoja notatka głosowa:"), this);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(systemFont(12.5));
    setTextColor(caption, Color::white(0.92));
    row->addWidget(caption, 0, Qt::AlignVCenter);
    row->addWidget(new VoiceNoteControls(m_note, false, this), 0, Qt::AlignVCenter);
    row->addStretch(1);
}
