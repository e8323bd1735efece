/*
 * Builds the back and close controls and makes a tap wait for an answer when its button has a
 * question. A tap either runs its action at once or stores in m_pending which question is open,
 * and refreshStrip() shows the strip from that one field. Confirming clears the field and then
 * runs the matching action; staying just clears it. Code that changes m_pending or a question has
 * to call refreshStrip() afterwards, since the strip does not follow them by itself. A second,
 * simpler widget holds one back button and hides while it has no action.
 */
#include "kit/GuardedNav.h"

#include "kit/Palette.h"
#include "kit/WaveStyle.h"
#include "platform/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using WaveStyle::textFont;

namespace {

// The strip's rounded, half-transparent ink background.
class Strip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(WaveStyle::continuousRect(QRectF(rect()), 10),
                   Color::withOpacity(Color::oceanInk(), 0.55));
    }
};

PillButton::Look stripButton(const QColor& text, const QColor& fill) {
    return PillButton::capsuleLook(textFont(11.5, QFont::Bold), text, fill, 10, 5);
}

} // namespace

PillButton* makeBackCapsule(const QString& label, QWidget* parent) {
    PillButton::Look look = PillButton::capsuleLook(textFont(12, QFont::DemiBold), Color::oceanInk(),
                                                    Color::withOpacity(Color::devaCream(), 0.92), 10, 6);
    look.symbol = QStringLiteral("chevron.left");
    look.symbolSize = 16;
    look.gap = 4;
    return new PillButton(label, look, parent);
}

// Both actions may be empty functions: they are checked before each call, so a tap then does
// nothing, though a configured question still opens.
GuardedNav::GuardedNav(std::function<void()> back, std::function<void()> close, QWidget* middle,
                       const GuardedNavOptions& options, QWidget* parent)
    : QWidget(parent)
    , m_backAction(std::move(back))
    , m_closeAction(std::move(close))
    , m_options(options) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_back = makeBackCapsule(options.backLabel, this);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setToolTip(QStringLiteral("Wróć do poprzedniego kroku"));
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    // Both branches give the centre a stretch of 1, which keeps the close button at the far end of
    // the row with or without middle content.
    if (middle) {
        middle->setParent(this);
        row->addWidget(middle, 1, Qt::AlignVCenter);
    } else {
        row->addStretch(1);
    }
    m_close = new PillButton(QString(), PillButton::circleLook(QStringLiteral("xmark"), 12), this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setToolTip(QStringLiteral("Zamknij aplikację"));
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_strip = new Strip(this);
    m_strip->setObjectName(QStringLiteral("strip"));
    auto* strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(9, 9, 9, 9);
    strip->setSpacing(8);
    auto* mark = WaveStyle::label(Symbols::glyph(QStringLiteral("exclamationmark.circle.fill")),
                                  Symbols::font(16), Color::hex(0xFFE3B0), m_strip);
    strip->addWidget(mark, 0, Qt::AlignVCenter);
    m_question = WaveStyle::label(QString(), textFont(12, QFont::DemiBold), Qt::white, m_strip);
    m_question->setObjectName(QStringLiteral("question"));
    // Wrapping lets a long question grow the strip in height instead of demanding more width
    // beside the two buttons.
    m_question->setWordWrap(true);
    m_question->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    strip->addWidget(m_question, 1, Qt::AlignVCenter);
    strip->addSpacing(4);
    m_confirm = new PillButton(QString(), stripButton(Qt::white, Color::hex(0xE5484D)), m_strip);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    strip->addWidget(m_confirm, 0, Qt::AlignVCenter);
    auto* stay = new PillButton(QStringLiteral("Zostaję"), stripButton(Color::oceanInk(), Color::devaCream()),
                                m_strip);
    stay->setObjectName(QStringLiteral("stay"));
    strip->addWidget(stay, 0, Qt::AlignVCenter);
    column->addWidget(m_strip);

    connect(m_back, &QAbstractButton::clicked, this, &GuardedNav::tapBack);
    connect(m_close, &QAbstractButton::clicked, this, &GuardedNav::tapClose);
    // The pending question is copied before the reset, because the copy picks the action. The
    // strip closes first, so the action starts from a settled state, and no member is touched
    // after it returns. An empty copy equals neither question and runs nothing.
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        const std::optional<int> was = m_pending;
        m_pending.reset();
        refreshStrip();
        if (was == backQuestion && m_backAction)
            m_backAction();
        else if (was == closeQuestion && m_closeAction)
            m_closeAction();
    });
    connect(stay, &QAbstractButton::clicked, this, [this] {
        m_pending.reset();
        refreshStrip();
    });
    refreshStrip();
}

void GuardedNav::setConfirmBack(const std::optional<QString>& question) {
    m_options.confirmBack = question;
    refreshStrip();
}

void GuardedNav::setConfirmClose(const std::optional<QString>& question) {
    m_options.confirmClose = question;
    refreshStrip();
}

// With a back question set, a tap while the close question is open replaces it, since m_pending
// holds one question at a time.
void GuardedNav::tapBack() {
    if (m_options.confirmBack) {
        m_pending = backQuestion;
        refreshStrip();
    } else if (m_backAction) {
        m_backAction();
    }
}

void GuardedNav::tapClose() {
    if (m_options.confirmClose) {
        m_pending = closeQuestion;
        refreshStrip();
    } else if (m_closeAction) {
        m_closeAction();
    }
}

// A hidden strip takes no room in the column, so the widget shrinks back to its top row when the
// question is answered.
void GuardedNav::refreshStrip() {
    m_strip->setVisible(m_pending.has_value());
    if (!m_pending)
        return;
    const std::optional<QString>& question =
        *m_pending == backQuestion ? m_options.confirmBack : m_options.confirmClose;
    m_question->setText(question.value_or(QString()));
    m_confirm->setText(*m_pending == backQuestion ? QStringLiteral("Tak, cofnij")
                                                  : QStringLiteral("Tak, zamknij"));
    // The two confirm texts differ in width, so the layout must measure the button again.
    m_confirm->updateGeometry();
}

BackButton::BackButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = makeBackCapsule(QStringLiteral("Wstecz"), this);
    m_button->setObjectName(QStringLiteral("back"));
    m_button->setToolTip(QStringLiteral("Wróć do poprzedniego ekranu"));
    row->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The action is looked up at the click, so setAction() can replace it without a new
    // connection.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    // Going through setAction() makes a button built without an action start out hidden.
    setAction(std::move(action));
}

// The flag tells this hiding apart from a hide() by other code: a button hidden elsewhere while it
// has an action stays hidden when it gets another one.
void BackButton::setAction(std::function<void()> action) {
    m_action = std::move(action);
    // Only undo our own hiding, so that a button never pops up as a window of its own.
    if (!m_action) {
        hide();
        m_hiddenForNoAction = true;
    } else if (m_hiddenForNoAction) {
        m_hiddenForNoAction = false;
        show();
    }
}
