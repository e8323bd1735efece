#pragma once

#include "platform/Clock.h"
#include "writing/WritingSession.h"
#include "writing/WritingText.h"

#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>

class Defaults;
class WritingMusic;

// The one writing session: the setup's choices, the clock, the live counts of
// the text typed in the editor, the streaks of typing and the page count of a
// session on paper. Main thread only.
class WritingModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { setup, writing, paperCount, done };

    // The longest pause between two changes of the text that still continues a streak.
    static constexpr double pauseLimit = 8;
    static constexpr double tickSeconds = 0.5;

    // Null arguments: the process-wide clock, the user's defaults and the
    // shared music player, each looked up when used.
    explicit WritingModel(Clock* clock = nullptr, Defaults* defaults = nullptr, WritingMusic* music = nullptr,
                          QObject* parent = nullptr);
    ~WritingModel() override;

    Phase phase() const { return m_phase; }
    bool stream() const { return m_stream; }
    const QString& project() const { return m_project; }
    WritingPlace place() const { return m_place; }
    WritingGoal goal() const { return m_goal; }
    int minutes() const { return m_minutes; }
    int pageGoal() const { return m_pageGoal; }
    PageFormat format() const { return m_format; }
    bool noBackspace() const { return m_noBackspace; }
    bool hideClock() const { return m_hideClock; }
    bool withMusic() const { return m_withMusic; }
    const QString& track() const { return m_track; }
    const QString& text() const { return m_text; }
    double paperPages() const { return m_paperPages; }
    const QDateTime& now() const { return m_now; }
    double longestStreak() const { return m_longestStreak; }

    // The owner moves a stopped session on (page count entered, back to the count).
    void setPhase(Phase phase);
    void setStream(bool stream);
    void setProject(const QString& project);
    void setPlace(WritingPlace place);
    void setGoal(WritingGoal goal);
    void setMinutes(int minutes);
    void setPageGoal(int pages);
    void setFormat(PageFormat format);
    void setNoBackspace(bool on);
    void setHideClock(bool on);
    // Both also go into the user defaults at once.
    void setWithMusic(bool on);
    void setTrack(const QString& track);
    // While writing, a change of the text counts as typing.
    void setText(const QString& text);
    void setPaperPages(double pages);

    // "Strumień świadomości", the trimmed project name, or "Mój projekt".
    QString title() const;
    double elapsed() const;
    qint64 words() const { return m_words; }
    qint64 chars() const { return m_chars; }
    double pagesWritten() const;
    double progress() const;
    bool goalReached() const { return progress() >= 1; }
    double wordsPerMinute() const;
    double idle() const;
    double currentStreak() const;
    int trackIndex() const;

    void start();
    void stop();
    void cancel();
    void resume();
    void burnText();
    // A new record of the current state, with a new id; changes nothing.
    WritingSession session() const;
    // Writes the text as a new Markdown file under Documents/ORVO/<title>; the
    // model is left as it is.
    SavedFile saveText() const;
    // The folder that saveText writes into.
    QString textFolder() const;

    // The player the model was given; null means the shared one.
    WritingMusic* musicPlayer() const { return m_music; }
    std::optional<QDateTime> startedAt() const { return m_startedAt; }
    std::optional<QDateTime> endedAt() const { return m_endedAt; }

signals:
    // After any change of a property, the text or the clock.
    void changed();
    void textChanged();

private:
    Clock& clock() const;
    Defaults& defaults() const;
    WritingMusic& music() const;
    void tick();
    void typed();
    void startTicker();
    void playMusic();
    static double seconds(const QDateTime& from, const QDateTime& to);
    template <typename T> void assign(T& member, const T& value);

    Clock* m_clock;
    Defaults* m_defaults;
    WritingMusic* m_music;

    Phase m_phase = Phase::setup;
    bool m_stream = true;
    QString m_project;
    WritingPlace m_place = WritingPlace::app;
    WritingGoal m_goal = WritingGoal::time;
    int m_minutes = 20;
    int m_pageGoal = 1;
    PageFormat m_format = PageFormat::a4;
    bool m_noBackspace = false;
    bool m_hideClock = false;
    bool m_withMusic = false;
    QString m_track;
    QString m_text;
    qint64 m_words = 0;
    qint64 m_chars = 0;
    double m_paperPages = 1;
    QDateTime m_now;
    double m_longestStreak = 0;

    std::optional<QDateTime> m_startedAt;
    std::optional<QDateTime> m_endedAt;
    std::optional<QDateTime> m_lastInput;
    std::optional<QDateTime> m_streakStart;
    std::unique_ptr<Clock::Timer> m_ticker;
};
