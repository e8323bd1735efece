#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// One file of a store, as bytes: the rules that every store file and the
// settings file share.
// - Opened for writing, loading first removes the temporary copies that an
//   interrupted write left beside the file. Opened read-only, it never
//   changes anything on disk.
// - A file that existed but could not be read or decoded is moved aside to
//   "<name>.damaged-<UTC stamp>" before the first write replaces it; when it
//   cannot be moved, nothing is written over it.
// - Writes are atomic; the file is the user's alone (0600) and missing
//   folders are created 0700.
// - A failed write keeps its bytes: the file's next write, or
//   StoreWrites::retryPending() at quit, stores them. The run's first failure
//   is reported through StoreWrites::setFailureHandler.
class StoreFile {
public:
    enum class Access { ReadWrite, ReadOnly };
    enum class LoadStatus { NotLoaded, Missing, Unreadable, Undecodable, Loaded };

    explicit StoreFile(QString path, Access access = Access::ReadWrite);

    const QString& path() const { return m_path; }
    Access access() const { return m_access; }
    LoadStatus status() const { return m_status; }

    // The whole file, or nothing when it is missing, cannot be read or is
    // larger than maxBytes (then it counts as unreadable, and is not read).
    std::optional<QByteArray> load(qint64 maxBytes = -1);
    // The owner found the bytes but could not decode them.
    void markUndecodable();
    void markLoaded() { m_status = LoadStatus::Loaded; }

    // True once the bytes are the file's content. A read-only file never
    // writes; any other failure keeps the bytes for the next attempt.
    bool write(const QByteArray& bytes);
    // The same, giving the system's reason of a failure; nothing on success.
    std::optional<QString> writeReporting(const QByteArray& bytes);

    // Where the damaged original went, if it was moved.
    QString damagedCopy() const;
    // Clock for the damaged file's stamp; tests fix it.
    void setStampTime(const QDateTime& when);

    // The temporary copies an interrupted write leaves beside path: regular
    // files of this user named after it plus a dot and six letters or digits,
    // last changed before this process started.
    static QStringList leftovers(const QString& path);

    struct Damage;

private:
    QString m_path;
    Access m_access;
    LoadStatus m_status = LoadStatus::NotLoaded;
    // Shared with a pending retry, which may outlive this object.
    std::shared_ptr<Damage> m_damage;
};

namespace StoreWrites {

// Puts bytes into path for good, or gives the system's reason why not.
using FileWriter = std::function<std::optional<QString>(const QString& path, const QByteArray& bytes)>;
// The real writer: a private temporary copy beside the file, renamed over it.
// A link in the file's place is followed, as a save does.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes);
// Tests put in a writer that fails; an empty one restores the real one.
void setFileWriter(FileWriter writer);

// Told of the run's first failed store write, once: the file's name and the
// system's reason. A failure before a handler is set is told when it is set.
using FailureHandler = std::function<void(const QString& fileName, const QString& reason)>;
void setFailureHandler(FailureHandler handler);

// Files whose latest content is only in memory.
QStringList pending();
// At quit: one more attempt for each; true when nothing is left pending.
bool retryPending();
// Forgets pending writes and the failure already told (tests).
void resetForTests();

// Creates the missing folders of the path, each 0700.
bool makePrivateFolder(const QString& folder, QString* reason = nullptr);

} // namespace StoreWrites
