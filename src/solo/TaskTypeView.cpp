/*
 * Builds the screen where a press on a card passes its DevaState to the owner's callback. The
 * fixed header and texts are made once in the constructor, while the cards sit in a layout of
 * their own so that they can be replaced alone. Their subtitles depend on the playlist, so each
 * tracksChanged signal builds them anew.
 */
#include "solo/TaskTypeView.h"

#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SetupControls.h"
#include "kit/WaveBlocks.h"
#include "kit/WritingMusic.h"
#include "solo/SoloTimerModel.h"

#include <QVBoxLayout>

using WaveStyle::textFont;

// Finds the default track by file name, and the first match decides. A missing track and a track
// without a band both give an empty string.
QString TaskTypeView::band(DevaState state, const WritingMusic& music) {
    const QString file = SoloTimerModel::defaultSound(state);
    for (const MusicTrack& track : music.tracks())
        if (track.file() == file)
            return track.band.value_or(QString());
    return QString();
}

QString TaskTypeView::cardSubtitle(DevaState state, const WritingMusic& music) {
    const QString b = band(state, music);
    return b.isEmpty() ? subtitle(state) : subtitle(state) + QStringLiteral(" · fala: ") + b;
}

TaskTypeView::TaskTypeView(std::function<void(DevaState)> choose, std::function<void()> back,
                           std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_choose(std::move(choose))
    , m_music(WritingMusic::shared()) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(0);

    WaveHeader header = waveHeader(std::move(back), QStringLiteral("flag.checkered"),
                                   QStringLiteral("WŁASNE ZADANIE"), std::move(close));
    header.label->setFont(textFont(11, QFont::Bold, WaveStyle::Design::sans, 1.2));
    column->addLayout(header.row);
    // This spacer and its twin below the cards share the spare height, which keeps the block
    // centred. The 20 is a preferred height and can shrink.
    column->addSpacerItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* title = WaveStyle::label(QStringLiteral("Jakie zadanie przed Tobą?"),
                                   textFont(32, QFont::Bold, WaveStyle::Design::serif), Qt::white);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    auto* line = WaveStyle::label(QStringLiteral("Dobiorę do niego myśl i falę dźwięku."), textFont(14),
                                  Color::withOpacity(Color::devaCream(), 0.85));
    line->setContentsMargins(0, 4, 0, 20);
    column->addWidget(line);

    m_cardBox = new QVBoxLayout;
    m_cardBox->setSpacing(12);
    column->addLayout(m_cardBox);
    column->addSpacerItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(waveColumn(content, this));

    // The first build does not wait for the signal, so cards are there even if the playlist is
    // never read.
    rebuildCards();
    connect(&m_music, &WritingMusic::tracksChanged, this, &TaskTypeView::rebuildCards);
}

void TaskTypeView::rebuildCards() {
    for (WaveCard* card : std::as_const(m_cards)) {
        m_cardBox->removeWidget(card);
        // removeWidget() neither hides nor deletes. The old card is hidden at once, and its
        // deletion waits for the event loop, so a rebuild set off from a card's own handler does
        // not destroy it mid-call.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    for (DevaState state : DevaStates::allCases) {
        // The state is captured by value because the loop variable is gone when the card is
        // pressed.
        auto* card =
            new WaveCard(symbol(state), title(state), cardSubtitle(state, m_music), false, [this, state] {
                if (m_choose)
                    m_choose(state);
            });
        m_cardBox->addWidget(card);
        m_cards.push_back(card);
    }
}
