/*
 * Keeps whole files as bytes and replaces one only by renaming a finished temporary copy over it.
 * A load that finds a file it cannot use flags it in a shared Damage record, and the next write
 * moves that file aside before anything takes its place, so load before writing. Each write makes
 * one attempt; when that fails, the bytes wait in a process-wide registry under their path until a
 * later write or retryPending() stores them. The registry's mutex covers only short lookups: disk
 * work and handlers run without it.
 */
#include "platform/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QThreadPool>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// Shared by the StoreFile and any registry entry waiting on it, so a move made by either is seen
// by both.
struct StoreFile::Damage {
    QString path;
    // True while the unusable original still stands at path; no write may replace it until this is
    // cleared.
    bool pending = false;
    QString copy;
    // When invalid, the moment of the move is used instead.
    QDateTime stamp;
};

namespace {

// Files an earlier process left are older than this. The coarse clock is the
// one the kernel stamps files with.
const timespec processStart = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}();

// Strictly earlier: a file stamped in the very tick the process started does not count as older,
// which spares this process's own temporary copies.
bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

QString systemReason(int error) {
    return qt_error_string(error);
}

// The length check alone rules out damaged copies: for "a.json" only 13 characters fit, as in
// "a.json.x7Kp2Q". The ranges are spelled out to accept just the ASCII characters that
// randomSuffix() draws from.
bool isLeftoverName(const QString& entry, const QString& name) {
    if (entry.size() != name.size() + 7 || !entry.startsWith(name) || entry.at(name.size()) != u'.')
        return false;
    for (qsizetype i = name.size() + 1; i < entry.size(); ++i) {
        const char16_t c = entry.at(i).unicode();
        const bool alnum = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!alnum)
            return false;
    }
    return true;
}

// Must keep the form isLeftoverName() accepts, or interrupted copies would never be found again.
// The fill leaves the dot at index 0, and bounded(62) gives 0 to 61, so the string's closing null
// is never picked.
QByteArray randomSuffix() {
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray out(7, '.');
    for (int i = 1; i < 7; ++i)
        out[i] = chars[QRandomGenerator::global()->bounded(62)];
    return out;
}

// A link in the file's place is written through, to where it points.
QString resolvedTarget(const QString& path) {
    // A dangling link yields the missing file it points to, which the write then creates. Links
    // that form a circle are still links after 128 hops; then the path itself is returned and the
    // rename replaces the link.
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.absoluteFilePath();
}

struct Pending {
    QByteArray bytes;
    std::shared_ptr<StoreFile::Damage> damage;
};

struct Registry {
    std::mutex lock;
    StoreWrites::FileWriter writer;
    StoreWrites::FailureHandler handler;
    QHash<QString, Pending> pending;
    // Set at the first failure even when no handler is there yet, so a later failure cannot take
    // its place.
    bool told = false;
    std::optional<std::pair<QString, QString>> untold;
};

// Never destroyed, so it can still be used while other static objects are being torn down.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// A file that has gone meanwhile leaves nothing to keep and counts as success. Otherwise it gets
// the stamped name, and a second move within the same second gets "-2" at the end.
bool moveAside(StoreFile::Damage& damage, QString& reason) {
    const QFileInfo info(damage.path);
    if (!info.exists() && !info.isSymLink()) {
        damage.pending = false;
        return true;
    }
    const QDateTime when = (damage.stamp.isValid() ? damage.stamp : QDateTime::currentDateTimeUtc()).toUTC();
    const QString base =
        damage.path + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = base;
    // rename() would silently replace an existing target. exists() is false for a dangling link,
    // hence the second test.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    if (::rename(QFile::encodeName(damage.path).constData(), QFile::encodeName(target).constData()) != 0) {
        reason = systemReason(errno);
        return false;
    }
    damage.copy = target;
    damage.pending = false;
    return true;
}

// One attempt: the damaged original aside, then the bytes in its place.
bool attempt(const QString& path, const QByteArray& bytes, StoreFile::Damage& damage, QString& reason) {
    // A successful move clears the flag, so if the writer then fails, the retry goes straight to
    // writing.
    if (damage.pending && !moveAside(damage, reason))
        return false;
    StoreWrites::FileWriter writer;
    {
        // Copied out so that the lock is free during the write; a writer may then call back into
        // StoreWrites without deadlock.
        std::lock_guard guard(registry().lock);
        writer = registry().writer;
    }
    const std::optional<QString> failed =
        writer ? writer(path, bytes) : StoreWrites::writeAtomically(path, bytes);
    if (failed)
        reason = *failed;
    return !failed;
}

void report(const QString& path, const QString& reason) {
    Registry& r = registry();
    StoreWrites::FailureHandler handler;
    const QString name = QFileInfo(path).fileName();
    {
        std::lock_guard guard(r.lock);
        if (r.told)
            return;
        r.told = true;
        if (!r.handler) {
            // Kept for setFailureHandler() to deliver.
            r.untold = std::pair(name, reason);
            return;
        }
        handler = r.handler;
    }
    handler(name, reason);
}

// The registry holds at most one entry per path, the newest bytes. If A and then B fail, B waits;
// once C is stored, nothing does, since C supersedes both.
bool store(const QString& path, const QByteArray& bytes, const std::shared_ptr<StoreFile::Damage>& damage,
           QString* failure = nullptr) {
    QString reason;
    const bool ok = attempt(path, bytes, *damage, reason);
    if (failure)
        *failure = reason;
    {
        std::lock_guard guard(registry().lock);
        if (ok)
            registry().pending.remove(path);
        else
            registry().pending.insert(path, Pending{bytes, damage});
    }
    // report() takes the same non-recursive mutex, so it must come after the block above has
    // released it.
    if (!ok)
        report(path, reason);
    return ok;
}

} // namespace

StoreFile::StoreFile(QString path, Access access)
    : m_path(std::move(path))
    , m_access(access)
    , m_damage(std::make_shared<Damage>()) {
    m_damage->path = m_path;
}

QStringList StoreFile::leftovers(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QDir folder = info.absoluteDir();
    QStringList found;
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!isLeftoverName(entry, name))
            continue;
        const QString full = folder.filePath(entry);
        struct stat st {};
        // lstat() judges the entry itself, so a link with a matching name is left alone whatever
        // it points to.
        if (::lstat(QFile::encodeName(full).constData(), &st) != 0)
            continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::getuid() && before(st.st_mtim, processStart))
            found << full;
    }
    return found;
}

std::optional<QByteArray> StoreFile::load(qint64 maxBytes) {
    // Comes before the existence check, so copies are cleared even when the file itself is
    // missing.
    if (m_access == Access::ReadWrite)
        for (const QString& leftover : leftovers(m_path))
            QFile::remove(leftover);
    const QFileInfo info(m_path);
    if (!info.exists()) {
        m_status = LoadStatus::Missing;
        return std::nullopt;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_status = LoadStatus::Unreadable;
        m_damage->pending = true;
        return std::nullopt;
    }
    // A negative limit means none. The limit itself is allowed: with 100, a file of 100 bytes is
    // read and one of 101 is not.
    if (maxBytes >= 0 && file.size() > maxBytes) {
        markUndecodable();
        return std::nullopt;
    }
    QByteArray data = file.readAll();
    // readAll() returns whatever it got before an error, so only this check tells a cut-off read
    // from a short file.
    if (file.error() != QFileDevice::NoError) {
        m_status = LoadStatus::Unreadable;
        m_damage->pending = true;
        return std::nullopt;
    }
    // The status is not set here: the caller decodes the bytes, then calls markLoaded() or
    // markUndecodable().
    return data;
}

// Touches nothing on disk; the file stays where it is until a write is made.
void StoreFile::markUndecodable() {
    m_status = LoadStatus::Undecodable;
    m_damage->pending = true;
}

bool StoreFile::write(const QByteArray& bytes) {
    // Refused before the registry is involved, so nothing becomes pending and no failure is
    // reported.
    if (m_access == Access::ReadOnly)
        return false;
    return store(m_path, bytes, m_damage);
}

std::optional<QString> StoreFile::writeReporting(const QByteArray& bytes) {
    if (m_access == Access::ReadOnly)
        return systemReason(EROFS);
    QString reason;
    if (store(m_path, bytes, m_damage, &reason))
        return std::nullopt;
    return reason;
}

QString StoreFile::damagedCopy() const {
    return m_damage->copy;
}

// Read at the moment of the move, so it has to be set before the write that causes it.
void StoreFile::setStampTime(const QDateTime& when) {
    m_damage->stamp = when;
}

namespace StoreWrites {

// Walks up to the nearest existing ancestor, then creates downwards. If only /data exists,
// /data/a/b gives the list /data/a, /data/a/b. Folders already there keep their permissions.
bool makePrivateFolder(const QString& folder, QString* reason) {
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    for (QString p = clean; !QFileInfo(p).exists() && !QFileInfo(p).isSymLink();) {
        missing.prepend(p);
        const QString parent = QFileInfo(p).path();
        // The root is its own parent; without this the walk would not end.
        if (parent == p)
            break;
        p = parent;
    }
    for (const QString& p : std::as_const(missing)) {
        // Another process may create the folder between the check and this call. The isDir() test
        // below catches a plain file in its place.
        if (::mkdir(QFile::encodeName(p).constData(), 0700) != 0 && errno != EEXIST) {
            if (reason)
                *reason = systemReason(errno);
            return false;
        }
    }
    if (!QFileInfo(clean).isDir()) {
        if (reason)
            *reason = systemReason(ENOTDIR);
        return false;
    }
    return true;
}

namespace {

// A second name for a replaced file this large, or nothing; where links are
// not to be had the file is freed as before.
QByteArray holdReplaced(const QByteArray& final) {
    constexpr off_t large = 1 << 20;
    struct stat st {};
    // Only regular files of at least 1 MiB (1048576 bytes) are held; for smaller ones the extra
    // link is skipped.
    if (::lstat(final.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < large)
        return {};
    for (int tries = 0; tries < 8; ++tries) {
        const QByteArray name = final + randomSuffix();
        // A hard link keeps the blocks in use after rename() drops the first name. Only a name
        // clash is worth another try.
        if (::link(final.constData(), name.constData()) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    return {};
}

} // namespace

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
    // The copy is made beside the resolved target because rename() cannot cross file systems.
    const QString target = resolvedTarget(path);
    QString reason;
    if (!makePrivateFolder(QFileInfo(target).absolutePath(), &reason))
        return reason;
    const QByteArray final = QFile::encodeName(target);
    QByteArray temp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 64; ++tries) {
        temp = final + randomSuffix();
        // O_EXCL refuses any existing name, links included, so the copy never lands in someone
        // else's file.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return systemReason(errno);
    }
    if (fd < 0)
        return systemReason(EEXIST);
    // Takes the error as an argument because close() and unlink() may overwrite errno.
    const auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        return systemReason(error);
    };
    // Whatever the umask, the user's alone.
    if (::fchmod(fd, 0600) != 0)
        return fail(errno);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take only part: of 10 bytes it may accept 6, leaving 4 for the next round. A
    // result of 0 becomes EIO, so the loop cannot spin forever.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        p += n;
        left -= n;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (::fsync(fd) != 0)
        return fail(errno);
    const int closed = ::close(fd);
    // Cleared even when close() failed, so that fail() does not close the descriptor a second
    // time.
    fd = -1;
    if (closed != 0)
        return fail(errno);
    // Replacing a large file frees its blocks inside rename(), milliseconds
    // for a few megabytes: the old one is kept under a leftover's name and
    // removed off the caller's thread. After a crash the next load removes it.
    const QByteArray old = holdReplaced(final);
    if (::rename(temp.constData(), final.constData()) != 0) {
        // Saved before unlink() can change it. Removing the second name leaves the original intact
        // under its own.
        const int error = errno;
        if (!old.isEmpty())
            ::unlink(old.constData());
        return fail(error);
    }
    if (!old.isEmpty())
        QThreadPool::globalInstance()->start([old] { ::unlink(old.constData()); });
    return std::nullopt;
}

void setFileWriter(FileWriter writer) {
    std::lock_guard guard(registry().lock);
    registry().writer = std::move(writer);
}

void setFailureHandler(FailureHandler handler) {
    Registry& r = registry();
    std::optional<std::pair<QString, QString>> untold;
    {
        // Swapping under the lock hands the stored failure to one handler only. An empty handler
        // leaves it waiting.
        std::lock_guard guard(r.lock);
        r.handler = std::move(handler);
        if (r.handler)
            untold.swap(r.untold);
        handler = r.handler;
    }
    if (untold)
        handler(untold->first, untold->second);
}

QStringList pending() {
    std::lock_guard guard(registry().lock);
    QStringList paths = registry().pending.keys();
    paths.sort();
    return paths;
}

// Works on a snapshot so the lock is free during disk writes. One failure does not stop the
// others, and the final check reads the live registry, so a write that failed meanwhile also gives
// false.
bool retryPending() {
    QHash<QString, Pending> waiting;
    {
        std::lock_guard guard(registry().lock);
        waiting = registry().pending;
    }
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        QString reason;
        if (!attempt(it.key(), it->bytes, *it->damage, reason))
            continue;
        std::lock_guard guard(registry().lock);
        // A newer write may have come in meanwhile; it is the one to keep.
        const auto now = registry().pending.constFind(it.key());
        if (now != registry().pending.constEnd() && now->bytes == it->bytes)
            registry().pending.remove(it.key());
    }
    std::lock_guard guard(registry().lock);
    return registry().pending.isEmpty();
}

// The installed writer and handler stay in place.
void resetForTests() {
    std::lock_guard guard(registry().lock);
    registry().pending.clear();
    registry().told = false;
    registry().untold.reset();
}

} // namespace StoreWrites
