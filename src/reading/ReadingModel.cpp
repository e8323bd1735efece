/*
 * Holds the state of one reading session and moves it from setup to reading and on to the end page
 * question. start() stamps the time and runs a ticker that refreshes m_now, stop() fixes the end
 * and proposes a last page, and resume() takes that stop back. session() then builds a record from
 * the same fields. Listeners learn of changes through the single signal changed(), which does not
 * say what changed.
 */
#include "reading/ReadingModel.h"

#include "kit/WritingMusic.h"
#include "platform/Defaults.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingSettings.h"

#include <QPointer>
#include <cmath>

ReadingModel::ReadingModel(Clock* clock, Defaults* defaults, WritingMusic* music, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_defaults(defaults ? *defaults : Defaults::standard())
    , m_music(music) {
    m_withMusic = m_defaults.boolValue(ReadingSettings::music.key, ReadingSettings::music.fallback.toBool());
    m_track =
        m_defaults.text(ReadingSettings::track.key).value_or(ReadingSettings::track.fallback.toString());
    m_now = this->clock().now();
}

ReadingModel::~ReadingModel() = default;

Clock& ReadingModel::clock() const {
    return m_clock ? *m_clock : Clock::current();
}

WritingMusic& ReadingModel::music() const {
    return m_music ? *m_music : WritingMusic::shared();
}

// Equal values return early, so a binding that writes back what it has just read causes no further
// signal.
template <typename T> void ReadingModel::assign(T& member, const T& value) {
    if (member == value)
        return;
    member = value;
    emit changed();
}

void ReadingModel::setPhase(Phase phase) {
    assign(m_phase, phase);
}
void ReadingModel::setBookTitle(const QString& title) {
    assign(m_bookTitle, title);
}
void ReadingModel::setAuthor(const QString& author) {
    assign(m_author, author);
}
void ReadingModel::setTotalPages(qint64 pages) {
    assign(m_totalPages, pages);
}
void ReadingModel::setStartPage(qint64 page) {
    assign(m_startPage, page);
}
void ReadingModel::setEndPage(qint64 page) {
    assign(m_endPage, page);
}
void ReadingModel::setGoal(ReadingGoal goal) {
    assign(m_goal, goal);
}
void ReadingModel::setMinutes(qint64 minutes) {
    assign(m_minutes, minutes);
}
void ReadingModel::setPageGoal(qint64 pages) {
    assign(m_pageGoal, pages);
}
void ReadingModel::setHideClock(bool hide) {
    assign(m_hideClock, hide);
}

void ReadingModel::setWithMusic(bool on) {
    if (on == m_withMusic)
        return;
    // Stored before assign() emits, so a listener that reads the defaults already finds the new
    // choice.
    m_defaults.setValue(ReadingSettings::music.key, on);
    assign(m_withMusic, on);
}

void ReadingModel::setTrack(const QString& track) {
    if (track == m_track)
        return;
    m_defaults.setValue(ReadingSettings::track.key, track);
    assign(m_track, track);
}

QString ReadingModel::title() const {
    const QString t = ReadingTitle::trimmed(m_bookTitle);
    return t.isEmpty() ? QStringLiteral("Książka") : t;
}

double ReadingModel::elapsed() const {
    if (!m_startedAt)
        return 0;
    // While the session runs, this counts to the last tick and not to the real time, so it grows
    // in steps of tickSeconds. Once ended, it stays fixed at m_endedAt.
    return double(m_startedAt->msecsTo(m_endedAt ? *m_endedAt : m_now)) / 1000.0;
}

qint64 ReadingModel::targetPage() const {
    return m_startPage + std::max<qint64>(m_pageGoal, 1);
}

qint64 ReadingModel::pagesRead() const {
    return std::max<qint64>(0, m_endPage - m_startPage);
}

double ReadingModel::progress() const {
    if (m_goal != ReadingGoal::time)
        return 0;
    // With 20 minutes set, 300 s give 300 / 1200 = 0.25. The result passes 1 when reading goes on
    // beyond the goal.
    return elapsed() / (double(std::max<qint64>(m_minutes, 1)) * 60);
}

int ReadingModel::trackIndex() const {
    const QList<MusicTrack>& tracks = music().tracks();
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks[i].file() == m_track)
            return i;
    // An unknown or removed track falls back to the first one.
    return 0;
}

void ReadingModel::choose(const QString& title, const ReadingLog& log) {
    // The fields are written directly, not through the setters, so listeners get one signal with
    // title, author and pages already consistent.
    m_bookTitle = title;
    const ReadingBook* found = nullptr;
    for (const ReadingBook& b : log.books())
        if (ReadingTitle::same(b.title, title)) {
            found = &b;
            break;
        }
    if (found) {
        m_totalPages = found->totalPages;
        m_startPage = std::max<qint64>(found->currentPage, 1);
        m_author = found->author.value_or(QString());
    } else {
        m_totalPages = 0;
        m_startPage = 1;
        m_author.clear();
    }
    emit changed();
}

void ReadingModel::startTicker() {
    // The timer callback holds a guarded pointer, which turns null if the model is destroyed
    // before a tick arrives.
    QPointer<ReadingModel> self(this);
    m_ticker = clock().every(tickSeconds, [self] {
        if (!self)
            return;
        self->m_now = self->clock().now();
        emit self->changed();
    });
}

void ReadingModel::start() {
    const QDateTime t = clock().now();
    m_startedAt = t;
    m_endedAt.reset();
    m_now = t;
    m_phase = Phase::reading;
    music().setMuted(false);
    if (m_withMusic)
        music().play(trackIndex(), false);
    m_ticker.reset();
    startTicker();
    emit changed();
}

void ReadingModel::stop(std::optional<double> estimate) {
    // The end must be set before proposeEndPage(), which works from elapsed().
    m_endedAt = clock().now();
    m_ticker.reset();
    music().stop(true);
    m_now = clock().now();
    proposeEndPage(estimate);
    m_phase = Phase::endPage;
    emit changed();
}

void ReadingModel::cancel() {
    m_ticker.reset();
    music().stop(true);
    m_phase = Phase::setup;
    emit changed();
}

void ReadingModel::resume() {
    const QDateTime t = clock().now();
    // Moves the start forward by the length of the break. Started 10:00, stopped 10:20, resumed
    // 10:25: the start becomes 10:05 and elapsed() continues from 20 minutes.
    if (m_endedAt && m_startedAt)
        m_startedAt = m_startedAt->addMSecs(m_endedAt->msecsTo(t));
    m_endedAt.reset();
    m_now = t;
    m_phase = Phase::reading;
    if (m_withMusic && !music().playing())
        music().play(trackIndex(), false);
    m_ticker.reset();
    startTicker();
    emit changed();
}

void ReadingModel::proposeEndPage(std::optional<double> estimate) {
    if (m_goal == ReadingGoal::pages) {
        m_endPage = targetPage();
    } else {
        qint64 n = 0;
        // A pace of 30 pages an hour over 1200 s gives 10 pages. Without a usable pace, one page
        // per two minutes is assumed, cut down to whole pages.
        if (estimate && *estimate > 0)
            n = qint64(std::round(elapsed() * *estimate / 3600));
        else
            n = qint64(std::trunc(elapsed() / 120));
        m_endPage = m_startPage + std::max<qint64>(n, 1);
    }
    // An unset total (0) or one below the start page is ignored, since capping to it would put the
    // end before the start.
    if (m_totalPages >= 1 && m_totalPages >= m_startPage)
        m_endPage = std::min(m_endPage, m_totalPages);
}

ReadingSession ReadingModel::session() const {
    ReadingSession s;
    s.date = m_endedAt ? *m_endedAt : clock().now();
    s.book = title();
    s.seconds = elapsed();
    s.startPage = m_startPage;
    s.endPage = std::max(m_endPage, m_startPage);
    return s;
}

std::optional<double> ReadingModel::estimate(const QVector<ReadingSession>& previous) {
    double sum = 0;
    int count = 0;
    // Sessions under 3 pages are skipped. The mean is not weighted by length: paces of 20 and 40
    // give 30.
    for (const ReadingSession& s : previous)
        if (s.pages() >= 3) {
            sum += s.perHour();
            ++count;
        }
    if (count == 0)
        return std::nullopt;
    return sum / count;
}
