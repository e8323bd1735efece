#include "kit/TextTime.h"
#include "kit/VoiceNote.h"
#include "platform/JsonFile.h"
#include "platform/Paths.h"
#include "reading/ReadingLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

QString number(qint64 n) {
    return QString::number(n);
}

QString pace(const ReadingSession& s) {
    const double perHour = s.perHour();
    if (s.seconds > 30 && perHour > 0)
        return number(qint64(std::round(perHour))) + QStringLiteral(" str./h");
    return QStringLiteral("—");
}

} // namespace

QString ReadingLog::markdownFileName(const QString& title) {
    QString name = title;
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

QString ReadingLog::markdown(const QString& title, const QString& voiceFolder) const {
    // The calendar day of a date in the user's zone, as yyyy-MM-dd.
    const auto day = [this](const QDateTime& when) {
        return when.toTimeZone(m_zone).date().toString(Qt::ISODate);
    };
    const std::optional<ReadingBook> b = book(title);
    const Totals t = totals(title);

    QString md;
    md += QStringLiteral("# ") + (b ? b->title : title) + QStringLiteral("\n\n");
    if (b && b->author)
        md += QLatin1Char('_') + *b->author + QStringLiteral("_\n\n");
    if (b) {
        md += QStringLiteral("- Status: ");
        md += b->finishedAt ? QStringLiteral("przeczytana ") + day(*b->finishedAt)
                            : QStringLiteral("w trakcie");
        md += QStringLiteral("\n- Postęp: strona ") + number(b->currentPage);
        if (b->totalPages >= 1) {
            const double percent = double(b->currentPage) / double(b->totalPages) * 100;
            md += QStringLiteral(" z ") + number(b->totalPages) + QStringLiteral(" (") +
                  number(qint64(std::round(percent))) + QStringLiteral("%)");
        }
        md += QLatin1Char('\n');
    }
    md += QStringLiteral("- Czytanie: ") + number(t.sessions) + QLatin1Char(' ') +
          plural(t.sessions, QStringLiteral("sesja"), QStringLiteral("sesje"), QStringLiteral("sesji")) +
          QStringLiteral(" · ") + number(pagesRead(title)) + QStringLiteral(" stron · ") +
          clockText(t.seconds) + QStringLiteral("\n\n## Myśli\n\n");

    const QVector<ReadingThought> thoughtList = thoughts(title);
    for (const ReadingThought& th : thoughtList) {
        md += QStringLiteral("- **") + day(th.date) + QStringLiteral("**");
        if (th.page)
            md += QStringLiteral(" (str. ") + number(*th.page) + QLatin1Char(')');
        md += QLatin1Char(':');
        if (th.text && !th.text->isEmpty())
            md += QLatin1Char(' ') + *th.text;
        if (th.voiceNote)
            md += QStringLiteral(" [🎙 notatka głosowa](<") + Paths::join(voiceFolder, *th.voiceNote) +
                  QStringLiteral(">)");
        md += QLatin1Char('\n');
    }
    if (thoughtList.isEmpty())
        md += QStringLiteral("_Brak myśli._\n");

    md += QStringLiteral("\n## Historia czytania\n\n| Data | Strony | Przeczytane | Czas | Tempo |\n"
                         "|---|---|---|---|---|\n");
    for (const ReadingSession& s : sessions(title))
        md += QStringLiteral("| ") + day(s.date) + QStringLiteral(" | ") + number(s.startPage) +
              QStringLiteral("–") + number(s.endPage) + QStringLiteral(" | ") + number(s.pages()) +
              QStringLiteral(" | ") + clockText(s.seconds) + QStringLiteral(" | ") + pace(s) +
              QStringLiteral(" |\n");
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
        one.replace(QStringLiteral("\n## "), QStringLiteral("\n### "));
        one.replace(QStringLiteral("# ") + b.title + QLatin1Char('\n'),
                    QStringLiteral("## ") + b.title + QLatin1Char('\n'));
        md += QStringLiteral("\n---\n\n") + one;
    }
    return md;
}

void ReadingLog::exportMarkdown() {
    if (!m_exportFolder || m_books.isEmpty())
        return;
    QDir().mkpath(*m_exportFolder);
    // Books whose names share a file: the later one in stored order remains,
    // so only that one is written.
    QHash<QString, int> lastOfFile;
    for (int i = 0; i < m_books.size(); ++i)
        lastOfFile.insert(markdownFileName(m_books[i].title), i);
    const QString voiceFolder = VoiceNote::folder();
    for (int i = 0; i < m_books.size(); ++i) {
        const QString name = markdownFileName(m_books[i].title);
        if (lastOfFile.value(name) != i)
            continue;
        const QString path = Paths::join(*m_exportFolder, name);
        const QByteArray bytes = markdown(m_books[i].title, voiceFolder).toUtf8();
        // A file that still holds exactly what was last written is left alone.
        const QFileInfo info(path);
        const auto known = m_exported.constFind(path);
        if (known != m_exported.cend() && known->bytes == bytes && info.exists() &&
            info.size() == known->size && info.lastModified() == known->modified)
            continue;
        if (!Json::writeFileAtomically(path, bytes)) {
            m_exported.remove(path);
            continue;
        }
        const QFileInfo written(path);
        m_exported.insert(path, {bytes, written.size(), written.lastModified()});
    }
}

void ReadingLog::deleteMarkdown(const QString& title) {
    const auto path = markdownURL(title);
    if (!path)
        return;
    QFile::remove(*path);
    m_exported.remove(*path);
}
