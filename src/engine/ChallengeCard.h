#pragma once

#include "engine/ChallengeResult.h"
#include "engine/ChatTheme.h"
#include "kit/DevaVocabulary.h"

#include <QString>
#include <QWidget>
#include <functional>

// One generated challenge in the chat, with its follow-up buttons. The card
// changes nothing itself: every button hands one action string to act.
class ChallengeCard : public QWidget {
    Q_OBJECT

public:
    ChallengeCard(const ChallengeResult& result, std::function<void(const QString&)> act,
                  const ChatTheme& theme, QWidget* parent = nullptr);

    const ChallengeResult& result() const { return m_result; }

    // The kind of the result's deva state; race for any other state.
    static TimerKind timerKind(const ChallengeResult& result);
    // "timer|" minutes "|" kind "|" title, the title verbatim.
    static QString timerAction(const ChallengeResult& result);
    static QString sourceLine(const ChallengeResult& result);
    // An amount given as text, as "%.3f USD"; anything that is not wholly a
    // finite decimal number counts as 0.
    static QString usd(const QString& amount);
    // The Polish label of a deva criterion, or the id itself.
    static QString criterionLabel(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* block(const QString& label, const QString& text, const QColor& color);
    QWidget* actionButton(const QString& title, const QString& symbol, const QString& key);

    ChallengeResult m_result;
    std::function<void(const QString&)> m_act;
    ChatTheme m_theme;
};
