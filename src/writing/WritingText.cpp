/*
 * Turns writing sessions into text files and back. writingFileContent() lays down heading, stats
 * line and body parted by blank lines; writingBody() and writingSaveBody() find the body by
 * counting those blocks, so a change of layout has to reach all three. New files are written under
 * a temporary name and then moved to a free one, while rewrites go through QSaveFile. Failures
 * come back as the error text in SavedFile, or as an empty optional when reading.
 */
#include "writing/WritingText.h"

#include "kit/TextTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

// Works in tenths so that rounding comes before the choice of form: 1.25 gives 13 tenths and
// "1,3", while 1.96 gives 20 tenths and plain "2". Infinity and NaN give "0".
QString pagesText(double pages) {
    if (!std::isfinite(pages))
        return QStringLiteral("0");
    const double tenths = std::round(pages * 10); // halves away from zero
    if (std::fmod(tenths, 10) == 0)
        return QString::number(qint64(tenths / 10));
    return QString::number(tenths / 10, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString folderTitle(const QString& title) {
    QString name = title;
    for (QChar& c : name)
        if (c == u'/' || c == u':' || c == QChar(0))
            c = u'-';
    // These two names mean the folder itself and its parent, so they cannot serve as a title's own
    // folder; ".." becomes "--".
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.fill(u'-');
    constexpr qsizetype maxBytes = 255;
    if (name.toUtf8().size() <= maxBytes)
        return name;
    // Cut after the last whole character that still fits.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // bytes counts UTF-8 while kept counts UTF-16 units, the measure left() needs. For 200 times
    // "ą", two bytes each, 127 letters make 254 bytes; the next would make 256, so kept stays at
    // 127.
    qsizetype bytes = 0;
    qsizetype kept = 0;
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        bytes += QStringView(name).mid(at, next - at).toUtf8().size();
        if (bytes > maxBytes)
            break;
        kept = next;
        at = next;
    }
    return name.left(kept);
}

// Minutes are the finest part, so two texts saved within one minute share a stem and
// saveNewTextFile() numbers the second.
QString textFileStem(const QDateTime& when) {
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm"));
}

namespace {

QString systemText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// The folder with its parents, or the system's reason why not.
QString makeFolder(const QString& folder) {
    // This overload reports through ec instead of throwing, and folders that already exist are no
    // error.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
    if (ec)
        return QString::fromLocal8Bit(ec.message().c_str());
    if (!QFileInfo(folder).isDir())
        return systemText(ENOTDIR);
    return {};
}

} // namespace

// The target name appears only after the content has been written in full, so a failed write
// leaves no partial text under it. Failures after the temporary file is opened also remove that
// file.
SavedFile saveNewTextFile(const QString& folder, const QString& stem, const QByteArray& bytes) {
    if (const QString error = makeFolder(folder); !error.isEmpty())
        return {{}, error};
    const QDir dir(folder);
    // A file of our own beside the target, moved into a free name in one step.
    QFile temporary(dir.filePath(QStringLiteral(".orvo-") + QUuid::createUuid().toString(QUuid::Id128) +
                                 QStringLiteral(".tmp")));
    if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {{}, temporary.errorString()};
    if (temporary.write(bytes) != bytes.size() || !temporary.flush()) {
        // Taken before remove(), which can reset the error.
        const QString error = temporary.errorString();
        temporary.remove();
        return {{}, error};
    }
    temporary.close();
    // The first try has no number: with "a.md" and "a (2).md" present the text becomes "a (3).md".
    for (int n = 1; n < 100000; ++n) {
        const QString name =
            n == 1 ? stem + QStringLiteral(".md") : QStringLiteral("%1 (%2).md").arg(stem).arg(n);
        const QString target = dir.filePath(name);
        const QFileInfo info(target);
        // exists() follows links and is false for a dangling one, so the link itself is tested as
        // well.
        if (info.exists() || info.isSymLink())
            continue;
        // Renaming never replaces an existing file, so a name taken meanwhile is skipped too.
        if (temporary.rename(target))
            return {target, {}};
        // Tells a name taken since the check above, where the next number is tried, from a real
        // failure, which would repeat for the other names.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            continue;
        const QString error = temporary.errorString();
        temporary.remove();
        return {{}, error};
    }
    temporary.remove();
    return {{}, systemText(EEXIST)};
}

// QSaveFile keeps the old content in place until commit() succeeds, so the early returns leave the
// file as it was.
SavedFile rewriteTextFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {{}, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {{}, error};
    }
    if (!file.commit())
        return {{}, file.errorString()};
    return {path, {}};
}

std::optional<QString> readUtf8File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading breaks off, so the error has to be checked
    // separately. An empty file is valid and gives an empty string.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    // Without this test invalid bytes would come through as replacement characters, and saving the
    // text again would make them permanent.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The title and the stats line must contain no blank line, because the readers below take the
// first two blocks as the head.
QString writingFileContent(const QString& title, double seconds, qint64 words, double pages,
                           PageFormat format, const QString& text) {
    return QStringLiteral("# ") + title + QStringLiteral("\n\n_") + clockText(seconds) +
           QStringLiteral(" · ") + QString::number(words) + QStringLiteral(" słów · ") + pagesText(pages) +
           QLatin1Char(' ') + PageFormats::label(format) + QStringLiteral("_\n\n") + text + QLatin1Char('\n');
}

namespace {

const QString blockBreak = QStringLiteral("\n\n");

} // namespace

std::optional<QString> writingBody(const WritingSession& session) {
    if (!session.file)
        return std::nullopt;
    const auto content = readUtf8File(*session.file);
    if (!content)
        return std::nullopt;
    // A file without the heading has no head to skip, so all of it counts as body.
    if (!content->startsWith(QLatin1String("# ")))
        return content->trimmed();
    QStringList pieces = content->split(blockBreak);
    // "# A", stats, "x" and "y" split into four pieces; the first two go, and joining restores the
    // blank line between "x" and "y". The minimum covers a file with a heading alone.
    pieces.remove(0, std::min<qsizetype>(2, pieces.size()));
    return pieces.join(blockBreak).trimmed();
}

// Without a file in the record nothing is written, and the result has neither path nor error.
SavedFile writingSaveBody(const WritingSession& session, const QString& body) {
    if (!session.file)
        return {};
    const QString content = readUtf8File(*session.file).value_or(QString());
    QString head;
    if (content.startsWith(QLatin1String("# "))) {
        const QStringList pieces = content.split(blockBreak);
        // Splitting removed the separator after the stats line, so it is put back before the new
        // body.
        head = pieces.mid(0, 2).join(blockBreak) + blockBreak;
    }
    return rewriteTextFile(*session.file, (head + body.trimmed() + QLatin1Char('\n')).toUtf8());
}

// Uses the record's stored values and the given body without reading the file. Pages keep two
// decimals and a point here, 1.5 as "1.50", unlike pagesText().
QString writingMarkdown(const WritingSession& s, const QString& body) {
    QStringList lines;
    lines << QStringLiteral("---") << QStringLiteral("tytuł: ") + s.title
          << QStringLiteral("rodzaj: ") +
                 (s.stream ? QStringLiteral("strumień świadomości") : QStringLiteral("projekt"))
          << QStringLiteral("data: ") + s.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
          << QStringLiteral("czas: ") + clockText(s.seconds)
          << QStringLiteral("słowa: ") + QString::number(s.words)
          << QStringLiteral("znaki: ") + QString::number(s.chars)
          << QStringLiteral("strony_") + PageFormats::raw(s.format) + QStringLiteral(": ") +
                 QString::asprintf("%.2f", s.pages);
    // A zero streak and an empty note leave their lines out altogether.
    if (s.streak > 0)
        lines << QStringLiteral("najdłuższy_ciąg: ") + clockText(s.streak);
    if (s.note && !s.note->isEmpty())
        lines << QStringLiteral("notatka: ") + *s.note;
    // The empty entry becomes a blank line between the closing dashes and the body once the lines
    // are joined.
    lines << QStringLiteral("---") << QString() << body;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
