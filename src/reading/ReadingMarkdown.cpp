/*
 * Builds one Markdown page per book from the records and keeps the files of the export folder in
 * step with it. An export takes the book that owns each file name, skips files whose remembered
 * stamp still fits, composes the text, and writes only where the disk differs. Two caches carry
 * this between calls: m_markdown holds composed text by title key, m_exported holds the bytes,
 * size and time of each file. The background check fills the same caches from a copy of the
 * records, and its findings count only if m_changes has not moved meanwhile.
 */
#include "kit/TextTime.h"
#include "kit/VoiceNote.h"
#include "platform/Paths.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingTexts.h"
#include "reading/ZoneDays.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QtConcurrent>
#include <cmath>

namespace {

QString number(qint64 n) {
    return QString::number(n);
}

// The Markdown files are the user's documents, not store files: a plain
// atomic save, whose failure the export skips.
bool writeText(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed or
    // short write leaves the previous document as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

QString ReadingLog::markdownFileName(const QString& title) {
    QString name = title;
    // A slash would otherwise name a subfolder. Different titles can end up with one file name,
    // which fileOwners settles.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    return name + QStringLiteral(".md");
}

std::optional<QString> ReadingLog::markdownURL(const QString& title) const {
    if (!m_exportFolder)
        return std::nullopt;
    return Paths::join(*m_exportFolder, markdownFileName(title));
}

QString ReadingLog::markdown(const QString& title) const {
    return markdown(title, VoiceNote::folder());
}

// The voice folder is not part of the cache key, so callers must all pass the same one: a cached
// text keeps the folder it was composed with.
QString ReadingLog::markdown(const QString& title, const QString& voiceFolder) const {
    const QString key = ReadingTitle::key(title);
    if (const auto known = m_markdown.constFind(key); known != m_markdown.cend())
        return *known;
    QString md = compose(title, voiceFolder);
    // A title without a book is headed as asked, so only books are kept.
    if (bookIndex(title) >= 0)
        m_markdown.insert(key, md);
    return md;
}

QString ReadingLog::compose(const QString& title, const QString& voiceFolder) const {
    // The calendar day of a date in the user's zone, as yyyy-MM-dd.
    ZoneDays days(m_zone);
    const auto day = [&days](const QDateTime& when) { return days.day(when).toString(Qt::ISODate); };
    const std::optional<ReadingBook> b = book(title);
    const Totals t = totals(title);
    const QVector<ReadingThought> thoughtList = thoughts(title);
    const QVector<ReadingSession> sessionList = sessions(title);

    // Appended piece by piece: a long history makes thousands of lines.
    QString md;
    // Only a size hint in characters: 10 thoughts and 20 sessions reserve 400 + 900 + 1200 = 2500,
    // and longer texts still grow the string.
    md.reserve(400 + 90 * thoughtList.size() + 60 * sessionList.size());
    md += QLatin1String("# ");
    // markdownAll looks for this exact heading line, made from the stored title, when it lowers
    // the headings.
    md += b ? b->title : title;
    md += QLatin1String("\n\n");
    if (b && b->author) {
        md += QLatin1Char('_');
        md += *b->author;
        md += QLatin1String("_\n\n");
    }
    if (b) {
        md += QLatin1String("- Status: ");
        if (b->finishedAt) {
            md += QLatin1String("przeczytana ");
            md += day(*b->finishedAt);
        } else {
            md += QLatin1String("w trakcie");
        }
        md += QStringLiteral("\n- Postęp: strona ");
        md += number(b->currentPage);
        // Without a total of at least 1 the percentage is left out, which also avoids dividing by
        // zero. Page 45 of 120 gives 37.5, rounded to 38%; a page beyond the total shows more than
        // 100%.
        if (b->totalPages >= 1) {
            const double percent = double(b->currentPage) / double(b->totalPages) * 100;
            md += QLatin1String(" z ");
            md += number(b->totalPages);
            md += QLatin1String(" (");
            md += number(qint64(std::round(percent)));
            md += QLatin1String("%)");
        }
        md += QLatin1Char('\n');
    }
    md += QLatin1String("- Czytanie: ");
    md += number(t.sessions);
    md += QLatin1Char(' ');
    // Polish needs three forms: 1 sesja, 3 sesje, 5 sesji.
    md += plural(t.sessions, QStringLiteral("sesja"), QStringLiteral("sesje"), QStringLiteral("sesji"));
    md += QStringLiteral(" · ");
    md += number(pagesRead(title));
    md += QStringLiteral(" stron · ");
    md += clockText(t.seconds);
    md += QStringLiteral("\n\n## Myśli\n\n");

    for (const ReadingThought& th : thoughtList) {
        md += QLatin1String("- **");
        md += day(th.date);
        md += QLatin1String("**");
        if (th.page) {
            md += QLatin1String(" (str. ");
            md += number(*th.page);
            md += QLatin1Char(')');
        }
        md += QLatin1Char(':');
        if (th.text && !th.text->isEmpty()) {
            md += QLatin1Char(' ');
            md += *th.text;
        }
        if (th.voiceNote) {
            // The angle brackets keep the link whole when the path contains spaces.
            md += QStringLiteral(" [🎙 notatka głosowa](<");
            md += Paths::join(voiceFolder, *th.voiceNote);
            md += QLatin1String(">)");
        }
        md += QLatin1Char('\n');
    }
    if (thoughtList.isEmpty())
        md += QStringLiteral("_Brak myśli._\n");

    md += QStringLiteral("\n## Historia czytania\n\n| Data | Strony | Przeczytane | Czas | Tempo |\n"
                         "|---|---|---|---|---|\n");
    for (const ReadingSession& s : sessionList) {
        md += QLatin1String("| ");
        md += day(s.date);
        md += QLatin1String(" | ");
        md += number(s.startPage);
        // An en dash joins the range, so pages 10 to 25 read 10–25.
        md += QChar(0x2013);
        md += number(s.endPage);
        md += QLatin1String(" | ");
        md += number(s.pages());
        md += QLatin1String(" | ");
        md += clockText(s.seconds);
        md += QLatin1String(" | ");
        md += ReadingTexts::paceText(s);
        md += QLatin1String(" |\n");
    }
    return md;
}

QString ReadingLog::markdownAll() const {
    QString md = QStringLiteral("# Twoje książki\n\n");
    if (m_books.isEmpty())
        return md;
    const QVector<ReadingBook> recent = recentBooks();
    for (const ReadingBook& b : recent) {
        md += QStringLiteral("- ") + b.title;
        if (b.author)
            md += QStringLiteral(" — ") + *b.author;
        if (b.finished())
            md += QStringLiteral(" ✓");
        md += QLatin1Char('\n');
    }
    const QString voiceFolder = VoiceNote::folder();
    for (const ReadingBook& b : recent) {
        QString one = markdown(b.title, voiceFolder);
        // Headings move down one level to sit under the common title: "## Myśli" becomes "###
        // Myśli", and the book's own "# " line becomes "## ". The leading newline keeps this first
        // replacement off the title, which starts the text. Only the local string changes, not the
        // cached one.
        one.replace(QStringLiteral("\n## "), QStringLiteral("\n### "));
        one.replace(QStringLiteral("# ") + b.title + QLatin1Char('\n'),
                    QStringLiteral("## ") + b.title + QLatin1Char('\n'));
        // The empty line before the dashes matters: directly under a line of text, Markdown can
        // read them as a heading underline.
        md += QStringLiteral("\n---\n\n") + one;
    }
    return md;
}

void ReadingLog::exportMarkdown() {
    if (!m_exportFolder || m_books.isEmpty())
        return;
    // Counted before any file is touched, so a background check still running on older records is
    // dropped when it ends.
    ++m_changes;
    QDir().mkpath(*m_exportFolder);
    const QString voiceFolder = VoiceNote::folder();
    for (const int i : fileOwners()) {
        const QString path = Paths::join(*m_exportFolder, markdownFileName(m_books[i].title));
        // The cheapest test comes first: it needs only the file's size and time, and spares
        // composing the text.
        if (unchanged(path))
            continue;
        const QByteArray bytes = markdown(m_books[i].title, voiceFolder).toUtf8();
        if (holds(path, bytes))
            continue;
        if (!writeText(path, bytes)) {
            // With the entry gone, the next export tries this file again. One failure does not
            // stop the other books.
            m_exported.remove(path);
            continue;
        }
        // Read after the commit, because the replaced file has a new modification time.
        const QFileInfo done(path);
        m_exported.insert(path, {bytes, done.size(), done.lastModified()});
    }
}

// A file deleted or edited elsewhere fails this test, so the export composes its text again and
// overwrites whatever differs.
bool ReadingLog::unchanged(const QString& path) const {
    const auto known = m_exported.constFind(path);
    if (known == m_exported.cend() || !known->current)
        return false;
    const QFileInfo info(path);
    return info.exists() && info.size() == known->size && info.lastModified() == known->modified;
}

bool ReadingLog::holds(const QString& path, const QByteArray& bytes) {
    // Rewriting every file after each change would cost a disk flush per book:
    // a file that still holds exactly this text is left alone.
    const QFileInfo info(path);
    if (!info.exists() || info.size() != bytes.size())
        return false;
    const auto known = m_exported.constFind(path);
    // A matching stamp lets the remembered bytes stand for the file's content without reading it.
    if (known != m_exported.cend() && info.size() == known->size && info.lastModified() == known->modified)
        return known->bytes == bytes;
    // Not written by this store, or changed since: its content decides.
    const std::optional<Exported> found = fileHolding(path, bytes);
    if (!found)
        return false;
    // Remembering the stamp lets later exports pass this file in unchanged.
    m_exported.insert(path, *found);
    return true;
}

// Uses no member data, so both the store and the worker thread can call it.
std::optional<ReadingLog::Exported> ReadingLog::fileHolding(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return std::nullopt;
    // Stamped before reading: a change while it is read shows as a newer file.
    const QFileInfo info(file);
    const Exported found{bytes, info.size(), info.lastModified()};
    if (file.readAll() != bytes)
        return std::nullopt;
    return found;
}

QVector<int> ReadingLog::fileOwners() const {
    QHash<QString, int> lastOfFile;
    // A later insert replaces an earlier one. With "A/B", "C" and "A:B" at 0, 1 and 2, A-B.md maps
    // to 2 and the owners are 1 and 2, still in stored order.
    for (int i = 0; i < m_books.size(); ++i)
        lastOfFile.insert(markdownFileName(m_books[i].title), i);
    QVector<int> owners;
    for (int i = 0; i < m_books.size(); ++i)
        if (lastOfFile.value(markdownFileName(m_books[i].title)) == i)
            owners.append(i);
    return owners;
}

void ReadingLog::checkExportsInBackground() {
    if (m_checking || !m_exportFolder || m_books.isEmpty() || m_unreadable)
        return;
    m_checking = true;
    // Everything the worker needs is gathered here on the calling thread, so it never reads the
    // live lists.
    const Records records{m_sessions, m_books, m_thoughts, m_zone, *m_exportFolder, VoiceNote::folder()};
    const quint64 changes = m_changes;
    auto* watcher = new QFutureWatcher<std::vector<Checked>>(this);
    // Runs back on the store's thread. The store is both parent and context, so the handler cannot
    // run once the store is gone.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, changes] {
        watcher->deleteLater();
        m_checking = false;
        if (changes == m_changes) {
            for (const Checked& c : watcher->result()) {
                // Entries the store has made itself since the start take precedence over the
                // worker's.
                if (!m_exported.contains(c.path))
                    m_exported.insert(c.path, c.exported);
                if (!m_markdown.contains(c.key))
                    m_markdown.insert(c.key, c.markdown);
            }
        }
        emit exportsChecked();
    });
    // Set after the connection, so that a check that ends quickly cannot finish unheard.
    watcher->setFuture(QtConcurrent::run(&ReadingLog::check, m_file.path(), records));
}

std::vector<ReadingLog::Checked> ReadingLog::check(const QString& url, const Records& records) {
    // A store of its own on this thread, holding the copied records: it is
    // never loaded from the file and never written.
    const ReadingLog copy(url, records);
    std::vector<Checked> found;
    for (const int i : copy.fileOwners()) {
        const QString title = copy.m_books[i].title;
        const QString path = Paths::join(records.exportFolder, markdownFileName(title));
        const QString md = copy.compose(title, records.voiceFolder);
        // Only files that already hold the right text are reported; a missing or different one is
        // left for the next export to write.
        if (const auto exported = fileHolding(path, md.toUtf8()))
            found.push_back({path, *exported, ReadingTitle::key(title), md});
    }
    return found;
}

void ReadingLog::deleteMarkdown(const QString& title) {
    const auto path = markdownURL(title);
    if (!path)
        return;
    // A file shared with another title goes too; the next export finds it missing and writes it
    // for the book that owns the name.
    QFile::remove(*path);
    m_exported.remove(*path);
}
