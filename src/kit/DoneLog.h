#pragma once

#include "platform/JsonFile.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVector>
#include <functional>
#include <optional>
#include <string>

class QTimeZone;

// One wins entry: a kept solo task, reading, writing or meditation session.
struct DoneEntry {
    QUuid id = QUuid::createUuid();
    QString task;
    QDateTime finished;
    double worked = 0;
    double planned = 0;
    double agent = 0;
    bool done = true;
    std::optional<QString> note;
    std::optional<QString> voiceNote;
    std::optional<QUuid> writingId;
    std::optional<QUuid> readingId;
    std::optional<QUuid> meditationId;

    bool operator==(const DoneEntry&) const = default;
};

// The store of all wins entries, rewritten whole after every change.
class DoneLog : public QObject {
    Q_OBJECT
public:
    using LoadStatus = JsonStoreFile::LoadStatus;

    // "…/Orvolane/done-tasks.json".
    static QString defaultURL();

    explicit DoneLog(const QString& url = defaultURL(), QObject* parent = nullptr);
    // ReadOnly for the render modes: never cleans, moves or writes anything.
    DoneLog(const QString& url, JsonStoreFile::Access access, QObject* parent = nullptr);

    const QVector<DoneEntry>& entries() const { return m_entries; }
    const QString& url() const { return m_file.path(); }
    // How loading went; the launch only cleans up linked data after a real load.
    LoadStatus loadStatus() const { return m_file.status(); }
    const JsonStoreFile& file() const { return m_file; }

    std::function<void(const QVector<DoneEntry>&)> onRemoved;

    void add(const DoneEntry& entry);
    void remove(const QUuid& id);
    void removeReading(const QSet<QUuid>& readingIds);
    void removeTask(const QString& taskKey);
    void annotate(const QUuid& id, const QString& note, const std::optional<QString>& voice);

    QVector<DoneEntry> newestFirst() const;

    // Prepares the file's text ahead of the first change (the load does it a
    // second after the start), so that even that change costs little.
    void readyTexts();

    // The file layout, shared with the tests and self-tests.
    static std::optional<QByteArray> encodeBytes(const QVector<DoneEntry>& entries);
    static std::optional<QVector<DoneEntry>> decode(const QJsonValue& value);
    // The file's bytes as loading reads them: the same entries as decode()
    // of the strictly parsed document, and nothing where that gives nothing.
    static std::optional<QVector<DoneEntry>> decodeBytes(const QByteArray& bytes);

signals:
    void entriesChanged();

private:
    void persist();
    bool buildText();
    // Null when the entry cannot be written.
    const std::string* encodedEntry(const DoneEntry& entry);
    void forget(const QVector<DoneEntry>& removed);

    JsonStoreFile m_file;
    QVector<DoneEntry> m_entries;
    // The last written text of each entry, by id.
    QHash<QUuid, std::pair<DoneEntry, std::string>> m_encoded;
    // The file's text for m_entries, kept so that an added entry is appended.
    QByteArray m_text;
    bool m_textCurrent = false;
};

// Four figures of the wins log, computed on demand as a snapshot.
struct WinsSummary {
    int count = 0;
    double total = 0;
    int today = 0;
    int streak = 0;

    WinsSummary() = default;
    // Calendar days in the given time zone (the user's own by default).
    explicit WinsSummary(const DoneLog& log);
    WinsSummary(const QVector<DoneEntry>& entries, const QDateTime& now, const QTimeZone& zone);
};
