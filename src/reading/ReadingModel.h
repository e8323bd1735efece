#pragma once

#include "platform/Clock.h"
#include "reading/ReadingRecords.h"

#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>

class Defaults;
class ReadingLog;
class WritingMusic;

// The one reading session the user prepares, runs and ends. The setup edits
// it, the session and result screens read it; only the two music choices
// outlive the process, in the user defaults. Main thread only.
class ReadingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase WRITE setPhase NOTIFY changed)
    Q_PROPERTY(QString bookTitle READ bookTitle WRITE setBookTitle NOTIFY changed)
    Q_PROPERTY(QString author READ author WRITE setAuthor NOTIFY changed)
    Q_PROPERTY(qint64 totalPages READ totalPages WRITE setTotalPages NOTIFY changed)
    Q_PROPERTY(qint64 startPage READ startPage WRITE setStartPage NOTIFY changed)
    Q_PROPERTY(qint64 endPage READ endPage WRITE setEndPage NOTIFY changed)
    Q_PROPERTY(ReadingGoal goal READ goal WRITE setGoal NOTIFY changed)
    Q_PROPERTY(qint64 minutes READ minutes WRITE setMinutes NOTIFY changed)
    Q_PROPERTY(qint64 pageGoal READ pageGoal WRITE setPageGoal NOTIFY changed)
    Q_PROPERTY(bool hideClock READ hideClock WRITE setHideClock NOTIFY changed)
    Q_PROPERTY(bool withMusic READ withMusic WRITE setWithMusic NOTIFY changed)
    Q_PROPERTY(QString track READ track WRITE setTrack NOTIFY changed)
    Q_PROPERTY(QDateTime now READ now NOTIFY changed)

public:
    enum class Phase { setup, reading, endPage, done };
    Q_ENUM(Phase)

    static constexpr double tickSeconds = 0.5;

    // clock nullptr: Clock::current(); defaults nullptr: the user's own;
    // music nullptr: WritingMusic::shared() at each use.
    explicit ReadingModel(Clock* clock = nullptr, Defaults* defaults = nullptr, WritingMusic* music = nullptr,
                          QObject* parent = nullptr);
    ~ReadingModel() override;

    Phase phase() const { return m_phase; }
    void setPhase(Phase phase);
    QString bookTitle() const { return m_bookTitle; }
    void setBookTitle(const QString& title);
    QString author() const { return m_author; }
    void setAuthor(const QString& author);
    qint64 totalPages() const { return m_totalPages; }
    void setTotalPages(qint64 pages);
    qint64 startPage() const { return m_startPage; }
    void setStartPage(qint64 page);
    qint64 endPage() const { return m_endPage; }
    void setEndPage(qint64 page);
    ReadingGoal goal() const { return m_goal; }
    void setGoal(ReadingGoal goal);
    qint64 minutes() const { return m_minutes; }
    void setMinutes(qint64 minutes);
    qint64 pageGoal() const { return m_pageGoal; }
    void setPageGoal(qint64 pages);
    bool hideClock() const { return m_hideClock; }
    void setHideClock(bool hide);
    bool withMusic() const { return m_withMusic; }
    void setWithMusic(bool on);
    QString track() const { return m_track; }
    void setTrack(const QString& track);
    QDateTime now() const { return m_now; }

    std::optional<QDateTime> startedAt() const { return m_startedAt; }
    std::optional<QDateTime> endedAt() const { return m_endedAt; }
    bool ticking() const { return bool(m_ticker); }

    // The book's title trimmed; "Książka" when nothing is left.
    QString title() const;
    double elapsed() const;
    qint64 targetPage() const;
    qint64 pagesRead() const;
    double progress() const;
    int trackIndex() const;

    void choose(const QString& title, const ReadingLog& log);
    void start();
    // estimate: the pace of the book's earlier sessions in pages per hour.
    void stop(std::optional<double> estimate);
    void cancel();
    void resume();
    ReadingSession session() const;

    // The owner's pace estimate: the mean pace of the book's stored sessions
    // of 3 pages or more, nothing when there is none.
    static std::optional<double> estimate(const QVector<ReadingSession>& previous);

signals:
    void changed();

private:
    Clock& clock() const;
    WritingMusic& music() const;
    void startTicker();
    void proposeEndPage(std::optional<double> estimate);
    template <typename T> void assign(T& member, const T& value);

    Clock* m_clock;
    Defaults& m_defaults;
    WritingMusic* m_music;

    Phase m_phase = Phase::setup;
    QString m_bookTitle;
    QString m_author;
    qint64 m_totalPages = 0;
    qint64 m_startPage = 1;
    qint64 m_endPage = 1;
    ReadingGoal m_goal = ReadingGoal::time;
    qint64 m_minutes = 20;
    qint64 m_pageGoal = 10;
    bool m_hideClock = false;
    bool m_withMusic = false;
    QString m_track;
    QDateTime m_now;

    std::optional<QDateTime> m_startedAt;
    std::optional<QDateTime> m_endedAt;
    std::unique_ptr<Clock::Timer> m_ticker;
};
