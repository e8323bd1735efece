#pragma once

#include "guidance/HoverCard.h"
#include "guidance/WhatsUpOptions.h"
#include "kit/DevaVocabulary.h"
#include "kit/DoneLog.h"
#include "kit/WaveStyle.h"

#include <functional>
#include <optional>

class QPainter;

// What the panel is built from; a caller may give only choose and close.
struct WhatsUpFields {
    std::optional<DevaState> state;
    std::function<void()> changeState = [] {};
    std::function<void()> back;
    std::function<void(DevaOption)> choose;
    int doneCount = 0;
    std::optional<WinsSummary> wins;
    std::function<void()> showDone;
    std::function<void()> close;
};

// One option of the panel: its symbol in a cream disc, title, subtitle and a
// chevron, or the "WKRÓTCE" badge while it is not ready.
class DevaOptionCard : public HoverCard {
    Q_OBJECT

public:
    DevaOptionCard(DevaOption option, bool soon, std::function<void()> action, QWidget* parent = nullptr);

    DevaOption option() const { return m_option; }
    bool soon() const { return m_soon; }

protected:
    bool canHover() const override { return !m_soon; }
    qreal cardHeight(qreal width) const override;
    void paintCard(QPainter& painter, const QSizeF& size) override;

private:
    qreal textWidth(qreal width) const;

    DevaOption m_option;
    bool m_soon;
};

// The gold card with the wins so far; opens the wins list.
class WinsCard : public HoverCard {
    Q_OBJECT

public:
    WinsCard(const WinsCardValues& values, std::function<void()> action, QWidget* parent = nullptr);

    QString line() const { return m_line; }

protected:
    qreal cardHeight(qreal width) const override;
    void paintCard(QPainter& painter, const QSizeF& size) override;

private:
    QString m_line;
};

// "Co wybierasz?": the door to every activity, shown on the deva wave.
class WhatsUpView : public QWidget {
    Q_OBJECT

public:
    explicit WhatsUpView(WhatsUpFields fields, QWidget* parent = nullptr);

    QList<DevaOptionCard*> cards() const { return m_cards; }
    WinsCard* winsCard() const { return m_winsCard; }

private:
    WhatsUpFields m_fields;
    QList<DevaOptionCard*> m_cards;
    WinsCard* m_winsCard = nullptr;
};
