#pragma once

#include "writing/WritingSession.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

class Clock;
class WritingLog;

// The reflection being written after a meditation. One for the life of the
// process, so the text outlives every rebuild of the editor.
class ReflectionModel : public QObject {
    Q_OBJECT
public:
    // clock nullptr: the process-wide clock.
    explicit ReflectionModel(Clock* clock = nullptr, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // When the editor was last opened.
    QDateTime started;
    // The meditation's sound name, for the file's summary line.
    QString sound;

signals:
    void textChanged();

private:
    QString m_text;
};

// The outcome of saving a reflection: the new writing record, or the system's reason.
struct SavedReflection {
    std::optional<WritingSession> session;
    QString error;
    bool ok() const { return bool(session); }
};

// The folder of the saved reflections: "Przemyślenia po medytacji" in
// Documents/ORVO; empty when the user has no documents folder.
QString reflectionFolder();
// The saved file: heading, summary line and the text trimmed, each block
// ending in a line feed.
QByteArray reflectionFileContent(const QString& text, const QString& sound);

// Writes the text as a new Markdown file (the date and time as its name, a
// number in parentheses when taken; atomically, never over a file) and adds
// its writing record to log. On a failure nothing is added. Main thread only.
SavedReflection saveReflection(const QString& text, const QDateTime& started, const QString& sound,
                               WritingLog& log, Clock* clock = nullptr,
                               const QString& folder = reflectionFolder());
