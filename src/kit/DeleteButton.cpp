/*
 * Lays out a trash button and a confirm/cancel pair in one row and shows either the first or the
 * other two. Clicks only run the callbacks given to the constructor; none of them changes what is
 * shown, so the owner must call setConfirming() in response.
 */
#include "kit/DeleteButton.h"

#include "kit/Palette.h"
#include "kit/WaveStyle.h"

#include <QHBoxLayout>

DeleteButton::DeleteButton(bool confirming, std::function<void()> ask, std::function<void()> cancel,
                           std::function<void()> remove, QWidget* parent)
    : QWidget(parent)
    , m_confirming(confirming) {
    using WaveStyle::textFont;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);

    PillButton::Look trash = PillButton::circleLook(QStringLiteral("trash"), 11.5);
    trash.font = textFont(11.5, QFont::DemiBold);
    trash.textColor = Color::withOpacity(Color::devaCream(), 0.75);
    trash.fill = Color::white(0.1);
    trash.frame = QSizeF(26, 26);
    m_trash = new PillButton(QString(), trash, this);
    m_trash->setObjectName(QStringLiteral("trash"));
    m_trash->setToolTip(QStringLiteral("Usuń"));
    m_trash->setAction(std::move(ask));

    m_delete = new PillButton(
        QStringLiteral("Usuń"),
        PillButton::capsuleLook(textFont(11.5, QFont::Bold), Qt::white, Color::hex(0xE5484D), 10, 5), this);
    m_delete->setObjectName(QStringLiteral("delete"));
    m_delete->setToolTip(QStringLiteral("Usuń na stałe — nie da się cofnąć"));
    m_delete->setAction(std::move(remove));

    PillButton::Look outline =
        PillButton::capsuleLook(textFont(11.5, QFont::DemiBold), Color::devaCream(), Color::clear(), 8, 5);
    outline.stroke = Color::withOpacity(Color::devaCream(), 0.6);
    m_cancel = new PillButton(QStringLiteral("Anuluj"), outline, this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAction(std::move(cancel));

    row->addWidget(m_trash, 0, Qt::AlignVCenter);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // setConfirming() returns early when the value is unchanged, so the member is first set to the
    // opposite. Without this the first call would do nothing, and all three buttons would appear
    // along with their parent.
    m_confirming = !confirming;
    setConfirming(confirming);
}

// Repeating the current state is harmless. The trash button is visible exactly when the other two
// are hidden, and the row layout gives hidden buttons no space.
void DeleteButton::setConfirming(bool confirming) {
    if (confirming == m_confirming)
        return;
    m_confirming = confirming;
    m_trash->setVisible(!confirming);
    m_delete->setVisible(confirming);
    m_cancel->setVisible(confirming);
}
