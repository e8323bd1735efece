#pragma once

#include "kit/DevaVocabulary.h"

#include <QWidget>
#include <functional>
#include <vector>

class WaveCard;

// The screen "Co teraz robisz?": one card per state; the host decides what a
// choice or a close leads to.
class StateQuestionView : public QWidget {
    Q_OBJECT

public:
    StateQuestionView(std::function<void(DevaState)> choose, std::function<void()> close,
                      QWidget* parent = nullptr);

    // The card subtitle: the state's own words and its timer kind.
    static QString cardSubtitle(DevaState state);

    // In the order of DevaStates::allCases.
    const std::vector<WaveCard*>& cards() const { return m_cards; }

private:
    std::function<void(DevaState)> m_choose;
    std::function<void()> m_close;
    std::vector<WaveCard*> m_cards;
};
