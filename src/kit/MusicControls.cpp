/*
 * Shows the state of a WritingMusic player and lets the user steer it. The running-session capsule
 * holds no playback state of its own: its buttons only call the player, and the player's changed
 * signal brings the new title, symbols and visibility back through refresh(). The setup picker
 * works on two bindings instead, whether music is on and which file comes first, and does not
 * start playback itself. It rebuilds its content when the track list changes, and only restyles
 * the chips when a choice changes.
 */
#include "kit/MusicControls.h"

#include "kit/Palette.h"
#include "kit/SetupControls.h"
#include "kit/WaveStyle.h"
#include "kit/WritingMusic.h"
#include "platform/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using WaveStyle::textFont;

namespace {

PillButton::Look smallSymbolLook(const QString& symbol) {
    PillButton::Look look;
    look.font = textFont(10, QFont::Bold);
    look.textColor = Color::devaCream();
    look.symbol = symbol;
    look.symbolSize = 13;
    look.frame = QSizeF(22, 22);
    return look;
}

// The symbol font is 1.3 times the given size: 10 asks for a 13 point font, the same number as the
// symbol size of the small buttons.
QLabel* glyph(const QString& symbol, qreal points, const QColor& color, QWidget* parent) {
    return WaveStyle::label(Symbols::glyph(symbol), Symbols::font(points * 1.3), color, parent);
}

} // namespace

// The player is kept as a plain pointer and not owned, so one passed in must outlive this widget.
MusicControls::MusicControls(WritingMusic* music, QWidget* parent)
    : QWidget(parent)
    , m_music(music ? music : &WritingMusic::shared()) {
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 4, 0);
    row->setSpacing(4);
    row->addWidget(glyph(QStringLiteral("music.note"), 10, Color::hex(0xFFE3B0), this), 0, Qt::AlignVCenter);
    m_title = WaveStyle::label(QString(), textFont(11, QFont::DemiBold), Color::devaCream(), this);
    m_title->setObjectName(QStringLiteral("title"));
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    m_next = new PillButton(QString(), smallSymbolLook(QStringLiteral("forward.end.fill")), this);
    m_next->setObjectName(QStringLiteral("next"));
    m_next->setToolTip(QStringLiteral("Następny utwór"));
    m_next->setAction([this] { m_music->next(); });
    row->addWidget(m_next, 0, Qt::AlignVCenter);
    m_mute = new PillButton(QString(), smallSymbolLook(QStringLiteral("speaker.wave.2.fill")), this);
    m_mute->setObjectName(QStringLiteral("mute"));
    // The mute state is read at the click, so the toggle is right even if other code muted the
    // player meanwhile. The symbol changes only when the player reports back.
    m_mute->setAction([this] { m_music->setMuted(!m_music->muted()); });
    row->addWidget(m_mute, 0, Qt::AlignVCenter);

    connect(m_music, &WritingMusic::changed, this, &MusicControls::refresh);
    // The first call sets the title and symbols, and hides the capsule if nothing is playing yet.
    refresh();
}

QString MusicControls::title() const {
    return m_title->text();
}

void MusicControls::refresh() {
    const std::optional<MusicTrack> current = m_music->current();
    m_title->setText(current ? current->name : QString());
    // With a single track there is nothing to skip to, so the button goes away.
    m_next->setVisible(m_music->tracks().size() >= 2);
    const bool muted = m_music->muted();
    // Starting from the present look keeps the font, colour and frame, so only the symbol changes.
    PillButton::Look look = m_mute->look();
    look.symbol = muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
    m_mute->setLook(look);
    m_mute->setToolTip(muted ? QStringLiteral("Włącz muzykę") : QStringLiteral("Wycisz muzykę"));
    // Only undo our own hiding, so that the capsule never pops up as a window of its own.
    if (!m_music->playing()) {
        hide();
        m_hiddenWhileSilent = true;
    } else if (m_hiddenWhileSilent) {
        m_hiddenWhileSilent = false;
        show();
    }
}

void MusicControls::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(WaveStyle::capsule(QRectF(rect())), Color::white(0.14));
}

MusicPicker::MusicPicker(Binding<bool> on, Binding<QString> track, const QString& activity,
                         WritingMusic* music, QWidget* parent)
    : QWidget(parent)
    , m_on(std::move(on))
    , m_track(std::move(track))
    , m_activity(activity)
    , m_music(music ? music : &WritingMusic::shared()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only a change of the track list rebuilds the picker; changes of the bindings made by other
    // code do not reach it through this connection.
    connect(m_music, &WritingMusic::tracksChanged, this, &MusicPicker::rebuild);
    rebuild();
}

// Asks whether the row itself was hidden, not whether it is on screen, so the answer also holds
// while the picker's window is not shown.
bool MusicPicker::chipsShown() const {
    return m_chipRow && !m_chipRow->isHidden();
}

// Matches the bound file against the playlist. An unknown file counts as the first track, without
// writing that back to the binding. An empty list also gives 0, so the result is not proof that
// such a track exists.
int MusicPicker::selectedIndex() const {
    const QString chosen = m_track.get();
    const QList<MusicTrack>& tracks = m_music->tracks();
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks[i].file() == chosen)
            return i;
    return 0;
}

void MusicPicker::rebuild() {
    // A tracks change may come while a child is in the middle of an event.
    if (m_content)
        m_content->deleteLater();
    // These pointers lead into the old content, which is about to be deleted. They are cleared
    // first, so the early return below leaves no toggle or chips behind.
    m_toggle = nullptr;
    m_chipRow = nullptr;
    m_chips.clear();
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);

    const QList<MusicTrack>& tracks = m_music->tracks();
    if (tracks.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(
            glyph(QStringLiteral("music.note"), 14, Color::withOpacity(Color::devaCream(), 0.6), m_content));
        auto* none = WaveStyle::label(QStringLiteral("Brak wbudowanej muzyki w tej wersji"), textFont(11.5),
                                      Color::white(0.7), m_content);
        none->setObjectName(QStringLiteral("noMusic"));
        row->addWidget(none);
        row->addStretch(1);
        column->addLayout(row);
        return;
    }

    const QString hint = tracks.size() == 1
                             ? QStringLiteral("Utwór gra w pętli do końca ") + m_activity
                             : QStringLiteral("Playlista: utwory po kolei, w trakcie ⏭ następny");
    // The switch reads the binding directly, but writes through a wrapper: the value must be
    // stored before refreshChips(), which reads it to show or hide the row.
    m_toggle = new ToggleRow(QStringLiteral("Z muzyką"), hint,
                             {m_on.get,
                              [this](bool value) {
                                  m_on.set(value);
                                  refreshChips();
                              }},
                             m_content);
    column->addWidget(m_toggle);

    // One track leaves no choice of a start, so the row stays null and refreshChips() returns
    // early.
    if (tracks.size() >= 2) {
        m_chipRow = new QWidget(m_content);
        auto* row = new QHBoxLayout(m_chipRow);
        row->setContentsMargins(23, 0, 0, 0);
        row->setSpacing(6);
        for (int i = 0; i < tracks.size(); ++i) {
            // The empty look is only a placeholder; refreshChips() at the end of the rebuild gives
            // each chip its real one.
            auto* chip = new PillButton(QStringLiteral("%1. %2").arg(i + 1).arg(tracks[i].name),
                                        PillButton::Look(), m_chipRow);
            // The chip keeps its own copy of the file name, so it relies on neither its position
            // nor the player's list.
            chip->setAction([this, file = tracks[i].file()] {
                m_track.set(file);
                refreshChips();
            });
            row->addWidget(chip);
            m_chips.append(chip);
        }
        row->addStretch(1);
        column->addWidget(m_chipRow);
    }
    refreshChips();
}

// Restyles every chip from the bindings, so the old selection is cleared in the same pass that
// marks the new one. This happens even while the row is hidden, so it is already right when the
// switch turns on.
void MusicPicker::refreshChips() {
    if (!m_chipRow)
        return;
    m_chipRow->setVisible(m_on.get());
    const int selected = selectedIndex();
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool on = i == selected;
        PillButton::Look look =
            PillButton::capsuleLook(textFont(11.5, QFont::Bold), on ? Color::oceanInk() : Color::devaCream(),
                                    on ? Color::devaCream() : Color::white(0.14), 10, 5);
        look.symbol = on ? QStringLiteral("play.circle.fill") : QStringLiteral("circle");
        look.symbolSize = 14;
        m_chips[i]->setLook(look);
        m_chips[i]->setToolTip(on ? QStringLiteral("Start od tego utworu")
                                  : QStringLiteral("Zacznij od tego utworu"));
    }
}
