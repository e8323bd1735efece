/*
 * Runs one writing session through its phases: start and resume enter writing, stop leads to the
 * page count or the result, and cancel returns to the setup. While writing, a ticker copies the
 * clock into m_now twice a second, and elapsed time, idling and streaks are measured against that
 * stored time. Text changes update the counts and, during writing, the streak. Listeners hear of
 * changes through one signal and read the values back, and session() gathers them into a record
 * for the log.
 */
#include "writing/WritingModel.h"

#include "kit/TextTime.h"
#include "kit/WritingMusic.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "writing/WritingSettings.h"

#include <algorithm>

WritingModel::WritingModel(Clock* clock, Defaults* defaults, WritingMusic* music, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_defaults(defaults)
    , m_music(music) {
    // The parameters hide the accessors of the same name, so this-> is needed to reach the ones
    // that fall back to the shared objects.
    m_now = this->clock().now();
    Defaults& d = this->defaults();
    m_withMusic = d.boolValue(WritingSettings::name(WritingSettings::music), false);
    m_track = d.text(WritingSettings::name(WritingSettings::track)).value_or(QString());
}

WritingModel::~WritingModel() = default;

Clock& WritingModel::clock() const {
    return m_clock ? *m_clock : Clock::current();
}

Defaults& WritingModel::defaults() const {
    return m_defaults ? *m_defaults : Defaults::standard();
}

WritingMusic& WritingModel::music() const {
    return m_music ? *m_music : WritingMusic::shared();
}

double WritingModel::seconds(const QDateTime& from, const QDateTime& to) {
    return from.msecsTo(to) / 1000.0;
}

// Emits just on a real change, so a widget that writes back the value it was given does not start
// a loop of signals.
template <typename T> void WritingModel::assign(T& member, const T& value) {
    if (member == value)
        return;
    member = value;
    emit changed();
}

void WritingModel::setPhase(Phase phase) {
    assign(m_phase, phase);
}
void WritingModel::setStream(bool stream) {
    assign(m_stream, stream);
}
void WritingModel::setProject(const QString& project) {
    assign(m_project, project);
}
void WritingModel::setPlace(WritingPlace place) {
    assign(m_place, place);
}
void WritingModel::setGoal(WritingGoal goal) {
    assign(m_goal, goal);
}
void WritingModel::setMinutes(int minutes) {
    assign(m_minutes, minutes);
}
void WritingModel::setPageGoal(int pages) {
    assign(m_pageGoal, pages);
}
void WritingModel::setFormat(PageFormat format) {
    assign(m_format, format);
}
void WritingModel::setNoBackspace(bool on) {
    assign(m_noBackspace, on);
}
void WritingModel::setHideClock(bool on) {
    assign(m_hideClock, on);
}
void WritingModel::setPaperPages(double pages) {
    assign(m_paperPages, pages);
}

void WritingModel::setWithMusic(bool on) {
    // Stored before the signal goes out, so a listener that reads the defaults finds the new
    // value.
    defaults().setValue(WritingSettings::name(WritingSettings::music), on);
    assign(m_withMusic, on);
}

void WritingModel::setTrack(const QString& track) {
    defaults().setValue(WritingSettings::name(WritingSettings::track), track);
    assign(m_track, track);
}

void WritingModel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    // Counted once per text, not on every read: the screens read them twice a second.
    m_words = wordCount(m_text);
    m_chars = graphemeCount(m_text);
    // Emptying the text on the result screen must not count as typing, hence the phase check. The
    // signals come last, when text, counts and streak agree.
    if (m_phase == Phase::writing)
        typed();
    emit textChanged();
    emit changed();
}

QString WritingModel::title() const {
    // A stream ignores the project name, so the log groups such sessions under one title.
    if (m_stream)
        return QStringLiteral("Strumień świadomości");
    const QString name = m_project.trimmed();
    return name.isEmpty() ? QStringLiteral("Mój projekt") : name;
}

// Once stopped, the end time freezes the value. While writing it moves with m_now, so it advances
// in steps of the ticker rather than at each read.
double WritingModel::elapsed() const {
    if (!m_startedAt)
        return 0;
    return seconds(*m_startedAt, m_endedAt.value_or(m_now));
}

// On paper the entered number is used as it is. In the app the cast keeps the fraction: a format
// of 1800 characters would turn 900 into 0.5.
double WritingModel::pagesWritten() const {
    if (m_place == WritingPlace::paper)
        return m_paperPages;
    return double(m_chars) / PageFormats::chars(m_format);
}

// Can pass 1: a 20 minute goal gives 0.5 after 600 s and 1.5 after 1800 s. A page goal on paper
// stays at 0, since the pages are counted after the writing. The lower bound of 1 keeps a zero
// goal from dividing by zero.
double WritingModel::progress() const {
    if (m_goal == WritingGoal::pages) {
        if (m_place == WritingPlace::paper)
            return 0;
        return pagesWritten() / std::max(m_pageGoal, 1);
    }
    return elapsed() / (std::max(m_minutes, 1) * 60.0);
}

// 100 words in 150 s give 40. The first five seconds give 0, the same limit as in
// WritingLines::tempo, because so short a time would inflate the number.
double WritingModel::wordsPerMinute() const {
    if (!m_startedAt)
        return 0;
    const double e = elapsed();
    if (e <= 5)
        return 0;
    return double(m_words) / (e / 60);
}

// Counts from the last change of the text, or from the start while nothing has been typed. Before
// the first session it is 0.
double WritingModel::idle() const {
    const QDateTime since = m_lastInput ? *m_lastInput : m_startedAt ? *m_startedAt : m_now;
    // The clock is read at every change, the model's time only on ticks.
    return std::max(0.0, seconds(since, m_now));
}

// A short pause still belongs to the streak: typing from 0 to 30 s shows 36 at second 36, but 0 at
// second 39, when the pause has passed pauseLimit.
double WritingModel::currentStreak() const {
    if (!m_streakStart || !m_lastInput)
        return 0;
    if (seconds(*m_lastInput, m_now) > pauseLimit)
        return 0;
    return std::max(0.0, seconds(*m_streakStart, m_now));
}

// The track is remembered by its file, so a reordered list still finds it. An empty or unknown
// name falls back to the first track.
int WritingModel::trackIndex() const {
    if (m_track.isEmpty())
        return 0;
    const QList<MusicTrack>& tracks = music().tracks();
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks.at(i).file() == m_track)
            return i;
    return 0;
}

void WritingModel::startTicker() {
    // The old timer goes first, so two never tick side by side.
    m_ticker.reset();
    m_ticker = clock().every(tickSeconds, [this] { tick(); });
}

void WritingModel::playMusic() {
    // A track that will not play leaves the session without music.
    music().play(trackIndex(), false);
}

// Fields are set directly instead of through the setters, so listeners hear nothing until the
// whole new state is in place. One clock reading serves both start and now, which makes the
// elapsed time begin at exactly 0.
void WritingModel::start() {
    m_text.clear();
    m_words = 0;
    m_chars = 0;
    // The page goal serves as the first suggestion for the later count on paper.
    m_paperPages = std::max(m_pageGoal, 1);
    const QDateTime t = clock().now();
    m_startedAt = t;
    m_endedAt.reset();
    m_lastInput.reset();
    m_streakStart.reset();
    m_longestStreak = 0;
    m_now = t;
    m_phase = Phase::writing;
    music().setMuted(false);
    if (m_withMusic)
        playMusic();
    startTicker();
    emit textChanged();
    emit changed();
}

void WritingModel::tick() {
    m_now = clock().now();
    // The longest streak also grows between keystrokes while the pause is within the limit: a
    // streak begun at 0 with its last key at 30 s can reach 38 s and then stays there.
    if (m_lastInput && m_streakStart && seconds(*m_lastInput, m_now) <= pauseLimit)
        m_longestStreak = std::max(m_longestStreak, seconds(*m_streakStart, m_now));
    emit changed();
}

// Reads the clock itself because m_now may be half a second old. The first change after start, or
// one after a pause over the limit, begins a new streak; that also guarantees m_streakStart is set
// before it is read below.
void WritingModel::typed() {
    const QDateTime t = clock().now();
    if (!m_lastInput || seconds(*m_lastInput, t) > pauseLimit)
        m_streakStart = t;
    m_lastInput = t;
    m_longestStreak = std::max(m_longestStreak, seconds(*m_streakStart, t));
}

void WritingModel::stop() {
    m_endedAt = clock().now();
    // Without the ticker m_now stands still, and elapsed() now relies on the end time.
    m_ticker.reset();
    music().stop(true);
    m_now = clock().now();
    m_phase = m_place == WritingPlace::paper ? Phase::paperCount : Phase::done;
    emit changed();
}

// The text and the times stay as they were until the next start clears them.
void WritingModel::cancel() {
    m_ticker.reset();
    music().stop(true);
    m_phase = Phase::setup;
    emit changed();
}

void WritingModel::resume() {
    const QDateTime t = clock().now();
    // Moves the start by the length of the break, so the break does not count: started 12:00,
    // stopped 12:10, resumed 12:15 gives a start of 12:05 and still 10 minutes. This must come
    // before the end time is cleared.
    if (m_endedAt && m_startedAt)
        m_startedAt = m_startedAt->addMSecs(m_endedAt->msecsTo(t));
    m_endedAt.reset();
    m_now = t;
    m_phase = Phase::writing;
    if (m_withMusic && !music().playing())
        playMusic();
    startTicker();
    emit changed();
}

void WritingModel::burnText() {
    setText(QString());
}

// Call it before the text is emptied, since that sets words and characters back to 0. For paper
// those counts and the streak are written as 0, whatever the editor's counters hold.
WritingSession WritingModel::session() const {
    WritingSession s;
    s.date = m_endedAt.value_or(clock().now());
    s.title = title();
    s.stream = m_stream;
    s.place = m_place;
    s.seconds = elapsed();
    const bool paper = m_place == WritingPlace::paper;
    s.words = paper ? 0 : m_words;
    s.chars = paper ? 0 : m_chars;
    s.pages = pagesWritten();
    s.format = m_format;
    s.streak = paper ? 0 : m_longestStreak;
    return s;
}

QString WritingModel::textFolder() const {
    return Paths::join(Paths::documents(), folderTitle(title()));
}

// The name is built from the end of the session, so a late save still carries the time the writing
// stopped. A failure comes back in the result and the text stays in the model.
SavedFile WritingModel::saveText() const {
    const QString content = writingFileContent(title(), elapsed(), m_words, pagesWritten(), m_format, m_text);
    return saveNewTextFile(textFolder(), textFileStem(m_endedAt.value_or(clock().now())), content.toUtf8());
}
