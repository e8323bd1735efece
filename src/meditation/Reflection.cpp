/*
 * Holds the draft in memory and turns it into a Markdown file plus a record in the writing log.
 * The file is written first and the record added only once that succeeded, so a failed write
 * leaves the log as it was. Saving takes the text as an argument and does not touch the model.
 */
#include "meditation/Reflection.h"

#include "kit/TextTime.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "writing/WritingLog.h"
#include "writing/WritingText.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// Serves as folder name, file heading and record title; changing it also sends new files to
// another folder.
const QString reflectionTitle = QStringLiteral("Przemyślenia po medytacji");

} // namespace

ReflectionModel::ReflectionModel(Clock* clock, QObject* parent)
    : QObject(parent)
    , started((clock ? *clock : Clock::current()).now()) {}

// The early return also ends the round trip when the editor hands back a text the model already
// has.
void ReflectionModel::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

QString reflectionFolder() {
    if (QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).isEmpty())
        return {};
    return Paths::join(Paths::documents(), reflectionTitle);
}

QByteArray reflectionFileContent(const QString& text, const QString& sound) {
    const QString content = QStringLiteral("# ") + reflectionTitle + QStringLiteral("\n\n_po medytacji · ") +
                            sound + QStringLiteral(" · ") + QString::number(wordCount(text)) +
                            QStringLiteral(" słów_\n\n") + text.trimmed() + QLatin1Char('\n');
    return content.toUtf8();
}

SavedReflection saveReflection(const QString& text, const QDateTime& started, const QString& sound,
                               WritingLog& log, Clock* clock, const QString& folder) {
    // One instant names the file and dates the record.
    const QDateTime now = (clock ? *clock : Clock::current()).now();
    // A relative path would depend on the process's working directory, so it is refused like an
    // empty one.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return {std::nullopt, QStringLiteral("Brak folderu dokumentów")};
    const SavedFile saved = saveNewTextFile(folder, textFileStem(now), reflectionFileContent(text, sound));
    if (!saved.ok())
        return {std::nullopt, saved.error};

    WritingSession s;
    s.date = now;
    s.title = reflectionTitle;
    s.stream = false;
    s.place = WritingPlace::app;
    // Fractional seconds: 90500 ms become 90.5.
    s.seconds = started.msecsTo(now) / 1000.0;
    s.words = wordCount(text);
    s.chars = graphemeCount(text);
    s.format = PageFormat::a4;
    // The cast keeps the fraction of a page.
    s.pages = double(s.chars) / PageFormats::chars(s.format);
    s.streak = 0;
    s.file = saved.path;
    log.add(s);
    return {s, {}};
}
