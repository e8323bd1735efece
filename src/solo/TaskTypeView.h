#pragma once

#include "kit/DevaVocabulary.h"

#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;
class WaveCard;
class WritingMusic;

// The solo road's first screen: one card per kind of task. The choice sets
// the default wave track and the thought; each card names the band of that
// track once the playlist has been read.
class TaskTypeView : public QWidget {
    Q_OBJECT

public:
    TaskTypeView(std::function<void(DevaState)> choose, std::function<void()> back,
                 std::function<void()> close, QWidget* parent = nullptr);

    // The band of the state's default track; empty when none is known.
    static QString band(DevaState state, const WritingMusic& music);
    static QString cardSubtitle(DevaState state, const WritingMusic& music);
    const QList<WaveCard*>& cards() const { return m_cards; }

private:
    void rebuildCards();

    std::function<void(DevaState)> m_choose;
    WritingMusic& m_music;
    QVBoxLayout* m_cardBox = nullptr;
    QList<WaveCard*> m_cards;
};
