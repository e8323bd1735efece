#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <QVector>
#include <array>
#include <optional>

namespace Json {
class Writer;
}

// How characters turn into pages.
enum class PageFormat { a5, a4, norm };
// Typed in the application, or written by hand while the application keeps the time.
enum class WritingPlace { app, paper };
// A number of minutes, or a number of pages.
enum class WritingGoal { time, pages };

namespace PageFormats {
// The order in which screens offer them.
inline constexpr std::array<PageFormat, 3> allCases{PageFormat::a5, PageFormat::a4, PageFormat::norm};
// "A5", "A4", "Strona znorm.".
QString label(PageFormat format);
// The setup's explanation beside the format chips.
QString hint(PageFormat format);
// Characters per page: 1500, 3000, 1800.
double chars(PageFormat format);
QString raw(PageFormat format);
std::optional<PageFormat> fromRaw(const QString& raw);
} // namespace PageFormats

namespace WritingPlaces {
QString raw(WritingPlace place);
std::optional<WritingPlace> fromRaw(const QString& raw);
} // namespace WritingPlaces

// One finished writing session; meditation reflections are stored as these too.
struct WritingSession {
    QUuid id = QUuid::createUuid();
    QDateTime date;
    QString title;
    bool stream = false;
    WritingPlace place = WritingPlace::app;
    double seconds = 0;
    qint64 words = 0;
    qint64 chars = 0;
    double pages = 0;
    PageFormat format = PageFormat::a4;
    double streak = 0;
    // The Markdown file's full path, while a text is saved.
    std::optional<QString> file;
    std::optional<QString> note;
    // A file name inside the voice-note folder.
    std::optional<QString> voiceNote;

    bool operator==(const WritingSession&) const = default;

    // The stored object; keys in sorted order, optional ones only when present.
    void write(Json::Writer& writer) const;
    // Every required key with its type, known raw values, whole counts and a
    // date in the stored form; anything else fails.
    static std::optional<WritingSession> decode(const QJsonValue& value);
};

// The stored array, oldest first.
std::optional<QVector<WritingSession>> decodeWritingSessions(const QJsonValue& value);
// The file's bytes as loading reads them: the same records as
// decodeWritingSessions() of the parsed file, read quicker.
std::optional<QVector<WritingSession>> decodeWritingBytes(const QByteArray& bytes);
