#pragma once

#include "solo/SoloRecords.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class DoneLog;
class PillButton;
class QLabel;
class QVBoxLayout;
class SoloHistory;

// Every task's record with a chart of its latest attempts and a way to beat
// it, or to delete it with its wins entries and voice note. Rows come from
// the two stores at each change; the screen's own state is only the card
// that asks to be deleted.
class RecordsView : public QWidget {
    Q_OBJECT

public:
    using Beat = std::function<void(const QString& name, double target)>;

    RecordsView(SoloHistory* history, DoneLog* log, std::function<void()> back, Beat beat,
                std::function<void()> newTask, std::function<void()> close, bool scrolls = true,
                QWidget* parent = nullptr);

    // The card keys in their order as shown.
    QStringList cardKeys() const;
    QWidget* card(const QString& key) const;
    // The name a card shows.
    QString cardName(const QString& key) const;
    QLabel* emptyText() const { return m_empty; }
    PillButton* newTaskButton() const { return m_newTask; }
    std::optional<QString> confirming() const { return m_confirming; }

private:
    void rebuild();
    QWidget* makeCard(const SoloRecords::Row& row);

    SoloHistory* m_history;
    DoneLog* m_log;
    Beat m_beat;
    std::optional<QString> m_confirming;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_empty = nullptr;
    PillButton* m_newTask = nullptr;
    QList<QWidget*> m_cards;
    bool m_rebuildQueued = false;
};
