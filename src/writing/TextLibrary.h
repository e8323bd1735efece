#pragma once

#include "platform/Clock.h"
#include "writing/WritingSession.h"

#include <QObject>
#include <QStringList>
#include <QUuid>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>

class WritingLog;

// What the text library shows and does: the saved texts newest first, the
// title filter and the search, the reader with its edit and automatic save,
// copying and deleting. The texts are read from their files when the library
// opens, when the log changes and after each save. Main thread only.
class TextLibrary : public QObject {
    Q_OBJECT
public:
    struct Text {
        WritingSession session;
        QString body;
    };

    static constexpr double saveDelay = 0.7;
    static constexpr double flashSeconds = 1.8;

    // clock nullptr: the process-wide clock.
    TextLibrary(WritingLog* log, const std::optional<QUuid>& selected = std::nullopt, Clock* clock = nullptr,
                QObject* parent = nullptr);
    // A pending automatic save is written, never dropped.
    ~TextLibrary() override;

    // Records with a readable text file, the most recently added first.
    const QVector<Text>& texts() const { return m_texts; }
    // Distinct titles of the texts in that order.
    QStringList titles() const;
    // The texts that pass the title filter and the search.
    QVector<const Text*> shown() const;
    // The text open in the reader; none shows the list.
    const Text* reading() const;

    const QString& filter() const { return m_filter; }
    const QString& query() const { return m_query; }
    const std::optional<QString>& copied() const { return m_copied; }
    bool confirming() const { return m_confirming; }
    bool editing() const { return m_editing; }
    const QString& draft() const { return m_draft; }
    const QString& saveState() const { return m_saveState; }
    int revision() const { return m_revision; }
    bool savePending() const { return bool(m_saveTask); }

    void setFilter(const QString& title);
    void setQuery(const QString& query);
    void open(const QUuid& id);
    // Back from the reader to the list.
    void closeReader();
    void setConfirming(bool on);

    void flash(const QString& message);
    void startEditing(const QString& body);
    void finishEditing(const WritingSession& record);
    // An edit of the draft: the automatic save waits for the next pause.
    void setDraft(const QString& draft);
    void scheduleSave(const WritingSession& record);
    // Deletes the text's file; the record and its win stay, without the link.
    void remove(const WritingSession& record);
    // Writes a waiting automatic save at once.
    void flush();

    void copyAll();
    // The reader's two copies: the draft while editing, else the body.
    void copyMarkdown(const Text& text);
    void copyBare(const Text& text);

    // Reads every record's file again.
    void reload();

signals:
    void changed();

private:
    Clock& clock() const;
    void write(const WritingSession& record, const QString& text);
    void leaveReaderIfGone();

    WritingLog* m_log;
    Clock* m_clock;
    QVector<Text> m_texts;
    std::optional<QUuid> m_selected;
    QString m_filter;
    QString m_query;
    std::optional<QString> m_copied;
    bool m_confirming = false;
    bool m_editing = false;
    QString m_draft;
    QString m_saveState;
    int m_revision = 0;
    std::unique_ptr<Clock::Timer> m_saveTask;
    std::optional<WritingSession> m_saveRecord;
    QString m_saveText;
    std::vector<std::unique_ptr<Clock::Timer>> m_flashes;
};
