#pragma once

#include "platform/JsonFile.h"
#include "platform/JsonRecordCache.h"
#include "writing/WritingSession.h"

#include <QObject>
#include <QStringList>
#include <optional>

// The store of writing records, "…/Orvolane/writing-sessions.json": one
// array, oldest first, rewritten whole after every change. A file that exists
// but does not read or decode gives an empty log and is moved aside before the
// first write. Main thread only.
class WritingLog : public QObject {
    Q_OBJECT
public:
    using LoadStatus = JsonStoreFile::LoadStatus;

    static QString defaultURL();

    explicit WritingLog(const QString& url = defaultURL(), QObject* parent = nullptr);

    const QVector<WritingSession>& sessions() const { return m_sessions; }
    const QString& url() const { return m_file.path(); }
    LoadStatus loadStatus() const { return m_file.status(); }
    const JsonStoreFile& file() const { return m_file; }

    // The first record with that id.
    const WritingSession* find(const QUuid& id) const;

    void add(const WritingSession& session);
    // Removes every record with that id; writes even when there was none.
    void remove(const QUuid& id);
    // Replaces the first record with the same id; nothing without one.
    void update(const WritingSession& session);

    // Records of the same title (lower-cased on both sides) and place, other
    // than except, in stored order.
    QVector<WritingSession> previous(const QString& title, WritingPlace place,
                                     const std::optional<QUuid>& except = std::nullopt) const;
    // Titles of earlier projects and reflections, each once, newest first,
    // spelled as in their newest record.
    QStringList projects() const;

    static std::optional<QByteArray> encodeBytes(const QVector<WritingSession>& sessions);

signals:
    void sessionsChanged();

private:
    void persist();

    JsonStoreFile m_file;
    QVector<WritingSession> m_sessions;
    JsonRecordCache<WritingSession> m_texts;
};
