/*
 * Shows one conversation as a header, a scrolling message column and an input bar, all children of
 * a single body widget that is thrown away and rebuilt when the theme changes. The model owns the
 * text, mode, busy flag and messages: controls write to it, and its signals bring the widgets back
 * in line, so the view can be rebuilt without losing the draft. Message rows are matched against
 * the model's list and reused where nothing changed. Anything that touches the body's widgets must
 * allow for their being replaced by the next build.
 */
#include "engine/ChatView.h"

#include "companion/MascotCanvas.h"
#include "engine/ChatModel.h"
#include "engine/ChatRows.h"
#include "engine/ChatWidgets.h"
#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/WaveDrawings.h"
#include "kit/WaveStyle.h"
#include "platform/Symbols.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using WaveStyle::textFont;

namespace {

const QString creditLine =
    QStringLiteral("Inspiracja: „Deva. Psychologia optymalnego doświadczenia”, Morrowen");

// The fluid theme sets both flags, so it gets neither wave bands nor the pill: it already lies on
// a wave panel.
bool showsWaves(const ChatTheme& t) {
    return t.ocean && !t.fluid;
}

// A strip that paints one colour behind its content.
class FilledStrip : public QWidget {
public:
    FilledStrip(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_color.alpha() == 0)
            return;
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

// The header keeps its wave band over its bottom edge.
class HeaderStrip : public FilledStrip {
public:
    using FilledStrip::FilledStrip;
    // Owned by the header as its child widget; stays null in themes without waves, which the
    // resize handler has to allow for.
    OceanWaves* waves = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override {
        // The band covers the lowest 16 pixels: in a header 70 high it starts at y = 54. The
        // header's larger bottom margin in the ocean themes leaves room for it.
        if (waves)
            waves->setGeometry(0, height() - 16, width(), 16);
    }
};

OceanWaves* makeWaves(const ChatTheme& t, int layers, double amplitude, double speed, QWidget* parent) {
    auto* w = new OceanWaves(t.accent, layers, amplitude, speed, parent);
    // The bands overlap neighbouring widgets, so clicks must pass through them to whatever lies
    // underneath.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

QColor circleFill(const ChatTheme& t) {
    return Color::white(t.fluid ? 0.18 : 0.7);
}

} // namespace

// The model must not be null, because build() reads it at once. The root layout has to exist
// before build(), which adds the body to it. The connections are made once, with the view as
// receiver, and reach the widgets through members, so they keep working after a rebuild.
ChatView::ChatView(ChatModel* model, std::function<void()> onClose, std::function<void()> onBack,
                   std::optional<ChatTheme> themeOverride, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_onClose(std::move(onClose))
    , m_onBack(std::move(onBack))
    , m_override(std::move(themeOverride)) {
    setObjectName(QStringLiteral("chatView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    build();

    connect(m_model, &ChatModel::messagesChanged, this, [this] {
        // Scrolls only when the number of rows changes; a message replaced by another leaves the
        // reader's position alone.
        const qsizetype before = m_rows.size();
        syncRows();
        if (m_rows.size() != before)
            scrollToBottom();
    });
    connect(m_model, &ChatModel::busyChanged, this, [this] {
        if (m_pending)
            m_pending->setVisible(m_model->busy());
        refreshSend();
        scrollToBottom();
    });
    connect(m_model, &ChatModel::inputChanged, this, [this] {
        // The other half of a two-way link: typing goes to the model through textChanged, and
        // changes made in the model come back here.
        m_input->setTextIfChanged(m_model->input());
        refreshSend();
    });
    connect(m_model, &ChatModel::modeChanged, this, [this] {
        // findData gives -1 for a mode the box does not list; the selection then stays as it was.
        const int i = m_mode->findData(m_model->mode());
        if (i >= 0 && i != m_mode->currentIndex())
            m_mode->setCurrentIndex(i);
    });
    connect(m_model, &ChatModel::soundPlayingChanged, this, &ChatView::refreshSound);
    connect(m_model, &ChatModel::focusRequestChanged, this, &ChatView::takeFocus);
    connect(m_model, &ChatModel::themeChanged, this, [this] {
        // A view with its own theme ignores the model's, so rebuilding it would change nothing.
        if (!m_override)
            build();
    });
}

// Dropping the body here, while the members still exist, matters: left to QWidget's destructor,
// the children would go after those members were already destroyed.
ChatView::~ChatView() {
    dropBody();
}

// The old field loses its focus while it goes; it must not report that to
// a view that is rebuilding or already half destroyed.
void ChatView::dropBody() {
    if (m_input)
        disconnect(m_input, nullptr, this, nullptr);
    // Cleared before the delete, so that a handler running while the body is torn down finds null
    // and returns instead of using a half-destroyed widget.
    m_input = nullptr;
    m_inputBox = nullptr;
    m_scrollAnimation = nullptr;
    delete m_body;
    m_body = nullptr;
}

ChatTheme ChatView::theme() const {
    return m_override ? *m_override : m_model->theme();
}

bool ChatView::canSend() const {
    return !m_model->busy() && !m_model->input().trimmed().isEmpty();
}

QList<MessageRow*> ChatView::rows() const {
    QList<MessageRow*> out;
    for (const QPointer<MessageRow>& r : m_rows)
        if (r)
            out.append(r);
    return out;
}

// Replaces the whole body, and is used both for the first build and for a theme change. Scroll
// position is not carried over; draft text, mode and messages are read again from the model.
void ChatView::build() {
    const ChatTheme t = theme();
    // Must be read before dropBody(), which clears m_input; the focus is handed to the new field
    // at the end.
    const bool hadFocus = m_input && m_input->hasFocus();
    dropBody();
    // The old rows died with the body. Starting from an empty list also makes syncRows() create
    // every row afresh, which a theme change needs because rows are matched by message and not by
    // colours.
    m_rows.clear();
    m_waves.clear();
    m_inputWaves = nullptr;
    m_scrollAnimation = nullptr;

    m_body = new QWidget(this);
    auto* col = new QVBoxLayout(m_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildHeader(t));
    col->addWidget(separator(t));

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("messages"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("messageColumn"));
    content->setAutoFillBackground(false);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(18, 18, 18, 18);
    m_list->setSpacing(14);
    // The intro holds index 0 of the column, and syncRows() relies on that: it inserts the
    // messages from index 1 on, which keeps them ahead of the pending row, the anchor and the
    // stretch.
    QWidget* intro = buildIntro(t);
    m_list->addWidget(intro);
    m_pending = new PendingRow(t, content);
    m_pending->setVisible(m_model->busy());
    m_list->addWidget(m_pending);
    auto* anchor = new QWidget(content);
    anchor->setObjectName(QStringLiteral("bottom"));
    anchor->setFixedHeight(1);
    m_list->addWidget(anchor);
    // Takes up the spare height, so a short conversation stays at the top instead of spreading
    // over the view.
    m_list->addStretch(1);
    m_scroll->setWidget(content);
    // setWidget turns the fill on; the ground is the view's own paper.
    content->setAutoFillBackground(false);
    col->addWidget(m_scroll, 1);

    col->addWidget(separator(t));
    col->addWidget(buildInputBar(t));
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body);

    m_scrollAnimation = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", m_body);
    m_scrollAnimation->setDuration(250);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Rows may get their final height only while the scroll is under way. If it set out for 400
    // and the range grows to 520, the end moves to 520, so it does not stop short. With m_body as
    // context, the connection ends with the body.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, m_body, [this](int, int max) {
        if (m_scrollAnimation && m_scrollAnimation->state() == QAbstractAnimation::Running)
            m_scrollAnimation->setEndValue(max);
    });

    // These steps need the finished body: they fill the list and bring the send button, sound
    // button, outline and wave band, all created in a neutral state, in line with the model and
    // the focus.
    syncRows();
    refreshSend();
    refreshSound();
    refreshInputOutline();
    placeInputWaves();
    if (hadFocus)
        takeFocus();
    update();
}

QWidget* ChatView::separator(const ChatTheme& t) {
    auto* line = new FilledStrip(t.fluid ? Color::white(0.22) : Color::black(0.1), m_body);
    line->setObjectName(QStringLiteral("separator"));
    line->setFixedHeight(1);
    return line;
}

QWidget* ChatView::buildHeader(const ChatTheme& t) {
    auto* header = new HeaderStrip(t.bar, m_body);
    header->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10 + (t.ocean ? 8 : 0));
    row->setSpacing(12);

    // Reset on each build, because the button is created only when the owner passed a callback.
    m_back = nullptr;
    if (m_onBack) {
        auto* back = new BackButton(m_onBack, header);
        m_back = back;
        row->addWidget(back, 0, Qt::AlignVCenter);
    }

    auto* figure = new MascotCanvas(0, false, false, false, SceneAct::none(), header);
    figure->setObjectName(QStringLiteral("figure"));
    figure->setFixedSize(34, 44);
    row->addWidget(figure, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QLabel* title = WaveStyle::label(QStringLiteral("ORVOLANE"),
                                     textFont(15, QFont::Bold, WaveStyle::Design::serif), t.deep, header);
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    if (showsWaves(t)) {
        PillButton::Look look =
            PillButton::capsuleLook(textFont(10, QFont::DemiBold), t.userText(), t.userBubble(), 7, 2);
        look.symbol = QStringLiteral("water.waves");
        look.symbolSize = 12;
        // A button used purely as a label: it takes neither clicks nor keyboard focus.
        auto* pill = new PillButton(QStringLiteral("stan deva"), look, header);
        pill->setObjectName(QStringLiteral("devaPill"));
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        pill->setFocusPolicy(Qt::NoFocus);
        titleRow->addWidget(pill, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    QLabel* credit = ChatWidgets::text(creditLine, textFont(11), Color::withOpacity(t.textOnBg(), 0.7), true,
                                       false, header);
    credit->setObjectName(QStringLiteral("credit"));
    // Two lines at most, ending in an ellipsis in a window too narrow for them.
    static_cast<WrappedText*>(credit)->setMaximumLines(2);
    titles->addWidget(credit);
    row->addLayout(titles, 1);

    // Stays null in a theme without the sea look; refreshSound() checks for that.
    m_sound = nullptr;
    if (t.ocean) {
        PillButton::Look look = PillButton::circleLook(QStringLiteral("speaker.slash"), 12);
        look.font = textFont(12, QFont::DemiBold);
        look.fill = circleFill(t);
        look.textColor = t.fluid ? QColor(Qt::white) : t.accent;
        m_sound = new PillButton(QString(), look, header);
        m_sound->setObjectName(QStringLiteral("sound"));
        // The callback is looked up at the click, so it may be set or replaced after the view was
        // built.
        connect(m_sound, &QAbstractButton::clicked, this, [this] {
            if (m_model->toggleSound)
                m_model->toggleSound();
        });
        row->addWidget(m_sound, 0, Qt::AlignVCenter);
    }

    m_mode = new QComboBox(header);
    m_mode->setObjectName(QStringLiteral("mode"));
    m_mode->setAccessibleName(QStringLiteral("Tryb"));
    m_mode->setToolTip(QStringLiteral("Tryb odpowiedzi silnika"));
    m_mode->setFixedWidth(t.fluid ? 118 : 130);
    for (const ModeLabel& m : modeLabels())
        m_mode->addItem(m.label, m.id);
    // An unknown mode gives -1, which is raised to 0, so the first entry is shown. This happens
    // before the signal is connected; otherwise building the header would already write that
    // fallback into the model.
    m_mode->setCurrentIndex(std::max(0, m_mode->findData(m_model->mode())));
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            m_model->setMode(m_mode->itemData(i).toString());
    });
    row->addWidget(m_mode, 0, Qt::AlignVCenter);

    m_close = nullptr;
    if (m_onClose) {
        PillButton::Look look = PillButton::circleLook(QStringLiteral("xmark"), 11);
        look.frame = QSizeF(26, 26);
        look.fill = circleFill(t);
        look.textColor = t.deep;
        m_close = new PillButton(QString(), look, header);
        m_close->setObjectName(QStringLiteral("close"));
        m_close->setToolTip(QStringLiteral("Zamknij rozmowę i falę"));
        connect(m_close, &QAbstractButton::clicked, this, [this] {
            if (m_onClose)
                m_onClose();
        });
        row->addWidget(m_close, 0, Qt::AlignVCenter);
    }

    if (showsWaves(t)) {
        // Created after the header's other children, so it is stacked above them. It has no place
        // in the layout; the header's resize handler positions it.
        header->waves = makeWaves(t, 3, 3.5, 1.2, header);
        header->waves->setObjectName(QStringLiteral("headerWaves"));
        m_waves.append(header->waves);
    }
    return header;
}

QWidget* ChatView::buildIntro(const ChatTheme& t) {
    auto* intro = new QWidget;
    intro->setObjectName(QStringLiteral("intro"));
    auto* col = new QVBoxLayout(intro);
    col->setContentsMargins(0, 0, 0, 4);
    col->setSpacing(6);
    col->addWidget(ChatWidgets::text(
        QStringLiteral(
            "Zapytaj o skupienie, wyzwania, informację zwrotną albo jakość doświadczenia w pracy."),
        textFont(13), t.textOnBg(), true, false, intro));
    col->addWidget(ChatWidgets::text(
        QStringLiteral(
            "Odpowiada lokalny silnik offline — bez internetu i kluczy API. Niezależne opracowanie "
            "edukacyjne, bez autoryzacji autora i wydawcy."),
        textFont(11), Color::withOpacity(t.textOnBg(), 0.7), true, false, intro));
    // The error takes the place of the version line, so at most one of the two appears. Both are
    // read only while the intro is built, with no signal to refresh them later.
    if (const std::optional<QString> problem = m_model->engineProblem()) {
        auto* row = new QWidget(intro);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        QLabel* mark = WaveStyle::label(Symbols::glyph(QStringLiteral("exclamationmark.triangle.fill")),
                                        Symbols::font(14), Color::devaTerracotta(), row);
        mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        h->addWidget(mark, 0, Qt::AlignTop);
        QLabel* text = ChatWidgets::text(*problem, textFont(12), Color::devaTerracotta(), true, false, row);
        text->setObjectName(QStringLiteral("engineProblem"));
        h->addWidget(text, 1);
        col->addWidget(row);
    } else if (const std::optional<QString>& version = m_model->baseVersion()) {
        QFont mono = textFont(10);
        mono.setFamilies({QStringLiteral("DejaVu Sans Mono")});
        QLabel* base = ChatWidgets::text(QStringLiteral("Baza wiedzy: ") + *version, mono,
                                         Color::withOpacity(t.textOnBg(), 0.55), true, true, intro);
        base->setObjectName(QStringLiteral("baseVersion"));
        col->addWidget(base);
    }
    return intro;
}

QWidget* ChatView::buildInputBar(const ChatTheme& t) {
    auto* bar = new FilledStrip(showsWaves(t) ? Color::withOpacity(t.bar, 0.92) : t.bar, m_body);
    bar->setObjectName(QStringLiteral("inputBar"));
    m_inputBar = bar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);

    // Created without an outline colour, because that depends on the focus; refreshInputOutline()
    // supplies it once the body is complete.
    m_inputBox = new RoundedBox(10, t.fluid ? Color::white(0.94) : QColor(Qt::white), QColor(), 1.2, bar);
    auto* inside = new QVBoxLayout(m_inputBox);
    inside->setContentsMargins(12, 9, 12, 9);
    m_input = new GrowingTextEdit(1, 6, true, m_inputBox);
    m_input->setObjectName(QStringLiteral("question"));
    m_input->setPlaceholderText(QStringLiteral("Napisz pytanie i naciśnij Enter…"));
    m_input->setFont(textFont(14));
    WaveStyle::setTextColor(m_input, t.ink);
    // Restores the draft before textChanged is connected, so filling the field is not reported to
    // the model as typing.
    m_input->setPlainText(m_model->input());
    inside->addWidget(m_input);
    row->addWidget(m_inputBox, 1, Qt::AlignBottom);
    connect(m_input, &QPlainTextEdit::textChanged, this,
            [this] { m_model->setInput(m_input->toPlainText()); });
    connect(m_input, &GrowingTextEdit::submitted, this, [this] { m_model->send(); });
    connect(m_input, &GrowingTextEdit::focusChanged, this, [this](bool focused) {
        m_inputFocused = focused;
        refreshInputOutline();
    });

    PillButton::Look look =
        PillButton::capsuleLook(textFont(13, QFont::DemiBold), t.userText(), t.userBubble(), 16, 9);
    // Swaps the capsule for the same corner radius of 10 as the input box beside it.
    look.shape = PillButton::Shape::rounded;
    look.radius = 10;
    m_send = new PillButton(QStringLiteral("Wyślij"), look, bar);
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setToolTip(QStringLiteral("Wyślij (Enter)"));
    connect(m_send, &QAbstractButton::clicked, this, [this] { m_model->send(); });
    row->addWidget(m_send, 0, Qt::AlignBottom);

    // The wave band is not a child of the bar, so the view watches the bar's moves and resizes to
    // keep the two together.
    bar->installEventFilter(this);
    if (showsWaves(t)) {
        // Parented to the body because the band reaches above the bar's top edge, where a child of
        // the bar would be clipped.
        m_inputWaves = makeWaves(t, 1, 2.5, 1.5, m_body);
        m_inputWaves->setObjectName(QStringLiteral("inputWaves"));
        m_waves.append(m_inputWaves);
    }
    return bar;
}

// Matches the model's messages with the existing rows by full equality, id included. With rows A,
// B, C and messages A, C, D, the rows of A and C are kept, B is discarded and D gets a new row.
// Keeping rows avoids rebuilding the whole list for each new message.
void ChatView::syncRows() {
    const ChatTheme t = theme();
    QList<QPointer<MessageRow>> next;
    QList<QPointer<MessageRow>> old = m_rows;
    for (const ChatMessage& message : m_model->messages()) {
        MessageRow* reuse = nullptr;
        for (QPointer<MessageRow>& r : old) {
            if (r && r->message() == message) {
                reuse = r;
                // Taken out of the pool, so no second message can claim the same row; whatever is
                // left afterwards belongs to messages that are gone.
                r = nullptr;
                break;
            }
        }
        if (!reuse) {
            // The retry callback lives as long as the row, while the loop's reference points into
            // the model's list, so the callback needs a copy of its own.
            const ChatMessage copy = message;
            reuse = new MessageRow(
                message, t, [this, copy] { m_model->retry(copy); },
                [this](const QString& action) {
                    if (m_model->onChallengeAction)
                        m_model->onChallengeAction(action);
                });
        }
        next.append(reuse);
    }
    // Deletion is deferred because the row may be the one whose button is still handling a click.
    for (const QPointer<MessageRow>& r : old)
        if (r)
            r->deleteLater();
    // A row waiting for deletion is still alive, so it has to leave the layout now or it would
    // shift the insert positions below.
    for (const QPointer<MessageRow>& r : old)
        if (r)
            m_list->removeWidget(r);
    // Takes the kept rows out first, so that inserting them one by one gives exactly the model's
    // order. For a new row, not yet in the layout, the removal does nothing; the insertion also
    // gives it its parent.
    for (const QPointer<MessageRow>& r : next)
        m_list->removeWidget(r);
    for (int i = 0; i < next.size(); ++i)
        m_list->insertWidget(1 + i, next.at(i));
    m_rows = next;
}

void ChatView::refreshSend() {
    if (!m_send)
        return;
    const ChatTheme t = theme();
    const bool on = canSend();
    PillButton::Look look = m_send->look();
    // Background and text fade to 0.4 together while sending is impossible, that is, while the
    // engine is busy or the input is blank.
    look.fill = Color::withOpacity(t.userBubble(), on ? 1.0 : 0.4);
    look.textColor = Color::withOpacity(t.userText(), on ? 1.0 : 0.4);
    m_send->setLook(look);
    m_send->setEnabled(on);
}

void ChatView::refreshSound() {
    if (!m_sound)
        return;
    const bool playing = m_model->soundPlaying();
    PillButton::Look look = m_sound->look();
    look.symbol = playing ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash");
    m_sound->setLook(look);
    m_sound->setToolTip(playing ? QStringLiteral("Wyłącz szum fal")
                                : QStringLiteral("Włącz kojący szum fal"));
}

void ChatView::refreshInputOutline() {
    if (m_inputBox)
        m_inputBox->setStroke(Color::withOpacity(theme().accent, m_inputFocused ? 0.6 : 0.2));
}

void ChatView::placeInputWaves() {
    if (!m_inputWaves || !m_inputBar)
        return;
    // Centres the 8-pixel band on the bar's top edge: with the bar at y = 500 it spans 496 to 504.
    // The position is mapped to the body because that is the band's parent.
    const QPoint top = m_inputBar->mapTo(m_body, QPoint(0, 0));
    m_inputWaves->setGeometry(0, top.y() - 4, m_inputBar->width(), 8);
    m_inputWaves->raise();
}

bool ChatView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_inputBar && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeInputWaves();
    // The filter only observes; passing the event on lets the bar handle its own resize.
    return QWidget::eventFilter(watched, event);
}

void ChatView::scrollToBottom() {
    QPointer<ChatView> self(this);
    // Runs on the next turn of the event loop, after the caller has finished changing rows and the
    // pending indicator. A build in between is harmless, since the members are read only then.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_scroll || !self->m_scrollAnimation)
            return;
        // Forces the outstanding layout of the column, so that the maximum read below takes the
        // new rows into account.
        if (QLayout* l = self->m_scroll->widget()->layout())
            l->activate();
        QScrollBar* bar = self->m_scroll->verticalScrollBar();
        // A call during a running scroll starts again from the current position, so the list moves
        // on without jumping back.
        self->m_scrollAnimation->stop();
        self->m_scrollAnimation->setStartValue(bar->value());
        self->m_scrollAnimation->setEndValue(bar->maximum());
        self->m_scrollAnimation->start();
    });
}

void ChatView::takeFocus() {
    if (m_input)
        m_input->setFocus(Qt::OtherFocusReason);
}

void ChatView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; the focus is left where it was then.
    if (!event->spontaneous())
        takeFocus();
    placeInputWaves();
}

void ChatView::paintEvent(QPaintEvent*) {
    const QColor paper = theme().paper;
    // With clear paper nothing is painted, and the panel behind the view shows through.
    if (paper.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), paper);
}
