#pragma once

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QTimeZone>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class DeleteButton;
class DoneLog;
class OptionalScroll;
class QLabel;
class QVBoxLayout;
class VoiceNotePlayback;
struct DoneEntry;
class WinBadges;

// The wins list "Twoje dokonania": summary tiles over every kept win, grouped
// by day, newest first. It reads the log and removes confirmed entries from it;
// everything else comes from its opener.
class DoneListView : public QWidget {
    Q_OBJECT

public:
    // shownRows: at most that many rows, newest first, for a picture that can
    // show no more; the summary still counts every win. -1: every row.
    DoneListView(DoneLog* log, std::function<void()> back, std::function<void()> close, bool scrolls = true,
                 std::function<void(const QUuid&)> openWriting = {},
                 std::function<bool(const QUuid&)> hasText = {}, int shownRows = -1,
                 QWidget* parent = nullptr);

    // Calendar days follow this zone; the user's own by default.
    void setTimeZone(const QTimeZone& zone);

    std::optional<QUuid> confirming() const { return m_confirming; }
    // The row widget of an entry, named "entry:" followed by its id.
    QWidget* rowOf(const QUuid& id) const;
    OptionalScroll* list() const { return m_scroll; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildList();
    void rebuild();
    QWidget* makeRow(const DoneEntry& entry, const WinBadges& badges);
    void setConfirming(const std::optional<QUuid>& id);

    DoneLog* m_log;
    std::function<void()> m_back;
    std::function<void()> m_close;
    std::function<void(const QUuid&)> m_openWriting;
    std::function<bool(const QUuid&)> m_hasText;
    int m_shownRows = -1;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    std::optional<QUuid> m_confirming;
    QDate m_builtDay;

    QLabel* m_tileValues[3] = {};
    QLabel* m_tileLabels[3] = {};
    QWidget* m_empty = nullptr;
    OptionalScroll* m_scroll = nullptr;
    QPointer<QWidget> m_listContent;
    QVBoxLayout* m_listLayout = nullptr;
    QHash<QUuid, DeleteButton*> m_deleteButtons;
    // Players survive a redraw as long as their entry keeps the same file, so
    // a note keeps playing while another row is removed.
    QHash<QString, QPointer<VoiceNotePlayback>> m_players;
};
