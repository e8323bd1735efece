/*
 * Builds every state of the save-or-burn block once, then lets refresh() show the parts that fit
 * m_choice and m_confirmBurn. Clicks do not change m_choice: they call the owner's callbacks, and
 * the owner answers through setChoice(). Burning takes two clicks, the first of which only swaps
 * the two buttons for an inline question.
 */
#include "kit/SaveOrBurn.h"

#include "kit/Palette.h"
#include "kit/WaveStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using WaveStyle::textFont;

namespace {

PillButton::Look smallCapsule(const QColor& text, const QColor& fill) {
    return PillButton::capsuleLook(textFont(12.5, QFont::Bold), text, fill, 12, 6);
}

} // namespace

SaveOrBurn::SaveOrBurn(ResultChoice choice, std::function<void()> save, std::function<void()> burn,
                       const SaveOrBurnTexts& texts, QWidget* parent)
    : QWidget(parent)
    , m_choice(choice)
    , m_save(std::move(save))
    , m_burn(std::move(burn)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(8);

    auto* title = WaveStyle::label(texts.title, textFont(10.5, QFont::Bold, WaveStyle::Design::sans, 0.8),
                                   Color::withOpacity(Color::devaCream(), 0.85), this);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);

    m_buttons = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    PillButton::Look saveLook =
        PillButton::capsuleLook(textFont(14, QFont::Bold), Color::oceanInk(), Color::devaCream(), 10, 10);
    saveLook.symbol = QStringLiteral("square.and.arrow.down.fill");
    saveLook.stretch = true;
    auto* saveButton = new PillButton(texts.saveLabel, saveLook, m_buttons);
    saveButton->setObjectName(QStringLiteral("save"));
    // Copied from the save look after its symbol and stretch are set, so both buttons share font,
    // padding and stretch; only the colours and the symbol are replaced below.
    PillButton::Look burnLook = saveLook;
    burnLook.textColor = Qt::white;
    burnLook.fill = Color::hex(0xFF8A3D);
    burnLook.fillEnd = Color::hex(0xE5484D);
    burnLook.symbol = QStringLiteral("flame.fill");
    auto* burnButton = new PillButton(QStringLiteral("Spal"), burnLook, m_buttons);
    burnButton->setObjectName(QStringLiteral("burn"));
    burnButton->setToolTip(QStringLiteral("Nic się nie zapisze — ani wynik, ani notatki"));
    // Equal stretch factors share the row's width evenly between the two buttons.
    buttons->addWidget(saveButton, 1);
    buttons->addWidget(burnButton, 1);
    column->addWidget(m_buttons);

    m_confirm = new QWidget(this);
    auto* confirm = new QHBoxLayout(m_confirm);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(8);
    auto* question = WaveStyle::label(QStringLiteral("Spalić? Ta próba zniknie bez śladu."),
                                      textFont(12.5, QFont::DemiBold), Qt::white, m_confirm);
    question->setObjectName(QStringLiteral("question"));
    confirm->addWidget(question);
    confirm->addStretch(1);
    PillButton::Look yesLook = smallCapsule(Qt::white, Color::hex(0xE5484D));
    yesLook.symbol = QStringLiteral("flame.fill");
    auto* yes = new PillButton(QStringLiteral("Spal"), yesLook, m_confirm);
    yes->setObjectName(QStringLiteral("confirmBurn"));
    auto* no =
        new PillButton(QStringLiteral("Nie"), smallCapsule(Color::oceanInk(), Color::devaCream()), m_confirm);
    no->setObjectName(QStringLiteral("cancelBurn"));
    confirm->addWidget(yes);
    confirm->addWidget(no);
    column->addWidget(m_confirm);

    m_hint = WaveStyle::label(texts.hint, textFont(10.5), Color::withOpacity(Color::devaCream(), 0.7), this);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    m_saved = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), texts.savedText,
                              textFont(13, QFont::DemiBold), Color::hex(0xB9F3D0), this);
    m_saved->setObjectName(QStringLiteral("saved"));
    column->addWidget(m_saved);
    m_burned = new SymbolLabel(QStringLiteral("flame.fill"), texts.burnedText, textFont(13, QFont::DemiBold),
                               Color::hex(0xFFB86B), this);
    m_burned->setObjectName(QStringLiteral("burned"));
    column->addWidget(m_burned);

    connect(saveButton, &QAbstractButton::clicked, this, [this] {
        // The callback runs only while the result is undecided, and an empty one is skipped, since
        // calling an empty std::function throws.
        if (m_choice == ResultChoice::open && m_save)
            m_save();
    });
    connect(burnButton, &QAbstractButton::clicked, this, [this] {
        m_confirmBurn = true;
        refresh();
    });
    // The question is closed before the callback runs, so a setChoice() made from inside m_burn
    // works on settled state. If the owner leaves the choice open, the block is back at its two
    // buttons and can be tried again.
    connect(yes, &QAbstractButton::clicked, this, [this] {
        m_confirmBurn = false;
        refresh();
        if (m_choice == ResultChoice::open && m_burn)
            m_burn();
    });
    connect(no, &QAbstractButton::clicked, this, [this] {
        m_confirmBurn = false;
        refresh();
    });
    // The starting choice may already be saved or burned, so the parts that do not fit it are
    // hidden before the first show.
    refresh();
}

void SaveOrBurn::setChoice(ResultChoice choice) {
    if (choice == m_choice)
        return;
    m_choice = choice;
    refresh();
}

// Replaces the earlier extra widget, which is deleted; null just removes it.
void SaveOrBurn::setSavedExtra(QWidget* extra) {
    delete m_extra;
    m_extra = extra;
    if (extra) {
        extra->setParent(this);
        // The cast holds because the constructor installs a QVBoxLayout. The saved line sits at
        // index 4, after title, buttons, question and hint, so the extra goes in at 5 and the
        // burned line moves to 6.
        static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(m_saved) + 1, extra);
    }
    // Reparenting leaves a widget hidden, so this call is what shows the extra when the result is
    // already saved.
    refresh();
}

// The single place that decides visibility; code that changes m_choice, m_confirmBurn or m_extra
// has to call it afterwards. The hint depends on the choice alone, so it stays in view while the
// question is asked.
void SaveOrBurn::refresh() {
    const bool open = m_choice == ResultChoice::open;
    m_buttons->setVisible(open && !m_confirmBurn);
    m_confirm->setVisible(open && m_confirmBurn);
    m_hint->setVisible(open);
    m_saved->setVisible(m_choice == ResultChoice::saved);
    if (m_extra)
        m_extra->setVisible(m_choice == ResultChoice::saved);
    m_burned->setVisible(m_choice == ResultChoice::burned);
}

void SaveOrBurn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(WaveStyle::continuousRect(QRectF(rect()), 13), Color::white(0.12));
}
