/*
 * Builds the whole screen once, in the constructor: a header, the question, and one card per state
 * from DevaStates::allCases. Everything sits in one content widget, which goes through waveColumn
 * into the view's own layout. A click on a card passes its state to m_choose and the close button
 * calls m_close; the view neither hides itself nor marks a card as selected.
 */
#include "kit/StateQuestionView.h"

#include "kit/Palette.h"
#include "kit/SetupControls.h"
#include "kit/WaveBlocks.h"
#include "kit/WaveStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using WaveStyle::textFont;

QString StateQuestionView::cardSubtitle(DevaState state) {
    // The inner call maps the state to its timer kind, so the title at the end names the timer,
    // not the state.
    return subtitle(state) + QStringLiteral(" · timer: ") + title(timer(state));
}

StateQuestionView::StateQuestionView(std::function<void(DevaState)> choose, std::function<void()> close,
                                     QWidget* parent)
    : QWidget(parent)
    , m_choose(std::move(choose))
    , m_close(std::move(close)) {
    // Starts without a parent; waveColumn receives it at the end, once it is filled.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);

    auto* header = new QHBoxLayout;
    auto* heading = new SymbolLabel(QStringLiteral("flag.checkered"), QStringLiteral("DAJ MI CHALLENGE"),
                                    textFont(11, QFont::Bold, WaveStyle::Design::sans, 1.2),
                                    Color::withOpacity(Color::devaCream(), 0.85), content);
    heading->setObjectName(QStringLiteral("heading"));
    header->addWidget(heading, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(new ExpandButton(content), 0, Qt::AlignVCenter);
    auto* closeButton =
        new PillButton(QString(), PillButton::circleLook(QStringLiteral("xmark"), 12), content);
    closeButton->setObjectName(QStringLiteral("close"));
    header->addWidget(closeButton, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Shares the spare height with the equal spacer below the cards, which keeps the question and
    // cards midway between header and bottom.
    column->addSpacerItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* titleLabel =
        WaveStyle::label(QStringLiteral("Co teraz robisz?"),
                         textFont(34, QFont::Bold, WaveStyle::Design::serif), Qt::white, content);
    titleLabel->setObjectName(QStringLiteral("title"));
    column->addWidget(titleLabel);
    auto* line = WaveStyle::label(QStringLiteral("Dobiorę wyzwanie i timer do tego, gdzie jesteś."),
                                  textFont(14), Color::withOpacity(Color::devaCream(), 0.85), content);
    line->setContentsMargins(0, 4, 0, 20);
    column->addWidget(line);

    auto* cards = new QVBoxLayout;
    cards->setSpacing(12);
    for (DevaState state : DevaStates::allCases) {
        auto* card = new WaveCard(
            symbol(state), title(state), cardSubtitle(state), false,
            [this, state] {
                // The state is captured by value because the loop variable is gone by the time of
                // a click. Calling an empty std::function would throw, so without a callback a
                // click does nothing.
                if (m_choose)
                    m_choose(state);
            },
            content);
        cards->addWidget(card);
        // Appended in loop order, which is what lets cards()[i] stand for the i-th state of
        // allCases.
        m_cards.push_back(card);
    }
    column->addLayout(cards);

    column->addSpacerItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(waveColumn(content, this));

    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
}
