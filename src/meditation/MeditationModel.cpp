/*
 * Runs a meditation session from preparation through running and pausing to its end, and keeps the
 * chosen settings. begin() starts the chosen track and a ticker; each tick() refreshes m_now and
 * moves the session on, ringing the start and interval bells and calling finish() once the planned
 * time is reached. Elapsed time is not counted up but worked out from the start, pause and end
 * instants, so late ticks don't distort it.
 */
#include "meditation/MeditationModel.h"

#include "meditation/MeditationSettings.h"
#include "platform/Defaults.h"

#include <QPointer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

namespace Keys = MeditationSettings;

// A stored whole number that an int holds; none for anything else.
std::optional<int> wholeNumber(const Defaults& d, const Keys::Key& key) {
    const auto n = d.number(Keys::name(key));
    // NaN fails the trunc comparison and infinities the range check, which must come before the
    // cast because an out-of-range cast is undefined: 12.0 gives 12, 12.5 none.
    if (!n || std::trunc(*n) != *n || *n < INT_MIN || *n > INT_MAX)
        return std::nullopt;
    return int(*n);
}

} // namespace

MeditationModel::MeditationModel(Clock* clock, Defaults* defaults, WritingMusic* music, MeditationBell* bell,
                                 QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_defaults(defaults)
    , m_music(music)
    , m_bell(bell) {
    const Defaults& d = this->defaults();
    m_minutes = wholeNumber(d, Keys::minutes).value_or(Keys::minutes.fallback.toInt());
    m_sound = d.text(Keys::name(Keys::sound)).value_or(Keys::sound.fallback.toString());
    m_breathId = d.text(Keys::name(Keys::breath)).value_or(Keys::breath.fallback.toString());
    m_intervalMinutes = wholeNumber(d, Keys::interval).value_or(Keys::interval.fallback.toInt());
    m_hideClock = d.boolValue(Keys::name(Keys::hideClock), Keys::hideClock.fallback.toBool());
    m_now = this->clock().now();
}

MeditationModel::~MeditationModel() = default;

Clock& MeditationModel::clock() const {
    return m_clock ? *m_clock : Clock::current();
}

Defaults& MeditationModel::defaults() const {
    return m_defaults ? *m_defaults : Defaults::standard();
}

WritingMusic& MeditationModel::music() const {
    return m_music ? *m_music : WritingMusic::shared();
}

MeditationBell& MeditationModel::bell() const {
    return m_bell ? *m_bell : MeditationBell::shared();
}

template <typename T> void MeditationModel::assign(T& member, const T& value) {
    if (member == value)
        return;
    member = value;
    emit changed();
}

// The setters store first, so a slot on changed() that reads the defaults finds the new value; an
// unchanged value is stored too, without a signal.
void MeditationModel::setMinutes(int minutes) {
    defaults().setValue(Keys::name(Keys::minutes), minutes);
    assign(m_minutes, minutes);
}

void MeditationModel::setSound(const QString& sound) {
    defaults().setValue(Keys::name(Keys::sound), sound);
    assign(m_sound, sound);
}

void MeditationModel::setBreathId(const QString& id) {
    defaults().setValue(Keys::name(Keys::breath), id);
    assign(m_breathId, id);
}

void MeditationModel::setIntervalMinutes(int minutes) {
    defaults().setValue(Keys::name(Keys::interval), minutes);
    assign(m_intervalMinutes, minutes);
}

void MeditationModel::setHideClock(bool hide) {
    defaults().setValue(Keys::name(Keys::hideClock), hide);
    assign(m_hideClock, hide);
}

void MeditationModel::setPhase(Phase phase) {
    assign(m_phase, phase);
}

double MeditationModel::total() const {
    // At least one minute, so progress() never divides by zero.
    return std::max(m_minutes, 1) * 60.0;
}

std::optional<MusicTrack> MeditationModel::track() const {
    for (const MusicTrack& t : music().tracks())
        if (t.file() == m_sound)
            return t;
    return std::nullopt;
}

QString MeditationModel::soundName() const {
    const auto t = track();
    if (!t)
        return QStringLiteral("Cisza");
    return t->band.value_or(t->name);
}

double MeditationModel::seconds(const QDateTime& from, const QDateTime& to) {
    return from.msecsTo(to) / 1000.0;
}

// The end instant wins over the pause, and the pause over at, so time stands still in both.
// Started at 0 and paused from 100 to 130 s, at 200 s this gives 200 - 30 = 170.
double MeditationModel::elapsed(const QDateTime& at) const {
    if (!m_startedAt)
        return 0;
    const QDateTime end = m_endedAt ? *m_endedAt : m_pausedAt ? *m_pausedAt : at;
    return std::max(seconds(*m_startedAt, end) - m_pausedTotal, 0.0);
}

double MeditationModel::remaining() const {
    return std::max(total() - elapsed(), 0.0);
}

double MeditationModel::progress() const {
    return std::min(elapsed() / total(), 1.0);
}

double MeditationModel::prepLeft() const {
    if (!m_prepStart)
        return prepSeconds;
    return std::max(prepSeconds - seconds(*m_prepStart, m_now), 0.0);
}

double MeditationModel::auraScale(const QDateTime& at) const {
    const BreathPattern& pattern = breath();
    if (m_phase == Phase::prep) {
        const double base = pattern.state(0).scale;
        // x runs from 0 to 1 over the preparation and the sine is zero at both ends; at x = 1/6
        // the aura is 5/6 · 0.06 = 0.05 above base.
        const double x = m_prepStart ? std::clamp(seconds(*m_prepStart, at) / prepSeconds, 0.0, 1.0) : 0.0;
        // A ripple that dies away exactly at the breathing's first size.
        return base + (1 - x) * 0.06 * std::sin(3 * std::numbers::pi * x);
    }
    return pattern.state(elapsed(at)).scale;
}

void MeditationModel::begin() {
    m_startedAt.reset();
    m_endedAt.reset();
    m_pausedAt.reset();
    m_pausedTotal = 0;
    m_bellsRung = 0;
    const QDateTime now = clock().now();
    m_prepStart = now;
    m_now = now;
    // Set directly, not through setPhase(), so changed() goes out once, when music and ticker are
    // in place.
    m_phase = Phase::prep;

    WritingMusic& player = music();
    // A session ended while paused leaves the music muted.
    player.setMuted(false);
    const QList<MusicTrack>& tracks = player.tracks();
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks.at(i).file() == m_sound) {
            player.play(i, true);
            break;
        }

    QPointer<MeditationModel> self(this);
    m_ticker = clock().every(tickSeconds, [self] {
        if (self)
            self->tick();
    });
    emit changed();
}

void MeditationModel::tick() {
    m_now = clock().now();
    if (m_phase == Phase::running) {
        if (m_intervalMinutes > 0) {
            const double e = elapsed();
            const int k = int(e / (m_intervalMinutes * 60.0));
            // A bell due in the last five seconds gives way to the end bell.
            if (m_bellsRung < k && e < total() - 5) {
                // Jumping to k rings one bell even if a delayed tick skipped several. In 10
                // minutes with a 5 minute interval it rings at 300 s, and the one due at 600 s is
                // left out.
                m_bellsRung = k;
                bell().ring(MeditationBell::Kind::interval);
            }
        }
        if (elapsed() >= total()) {
            finish();
            return;
        }
    } else if (m_phase == Phase::prep && prepLeft() <= 0) {
        m_startedAt = clock().now();
        m_phase = Phase::running;
        bell().ring(MeditationBell::Kind::start);
    }
    emit changed();
}

void MeditationModel::togglePause() {
    if (m_phase == Phase::running) {
        m_pausedAt = clock().now();
        m_phase = Phase::paused;
        music().setMuted(true);
    } else if (m_phase == Phase::paused) {
        if (m_pausedAt)
            m_pausedTotal += seconds(*m_pausedAt, clock().now());
        // Cleared only after the pause's length is added; while it is set, elapsed() stays frozen
        // at it.
        m_pausedAt.reset();
        m_phase = Phase::running;
        music().setMuted(false);
    } else {
        return;
    }
    emit changed();
}

// Does nothing in the other phases, so a second call rings no second bell.
void MeditationModel::finish() {
    if (m_phase != Phase::prep && m_phase != Phase::running && m_phase != Phase::paused)
        return;
    const QDateTime now = clock().now();
    // Finishing during preparation makes start and end equal, which gives 0 s.
    if (!m_startedAt)
        m_startedAt = now;
    if (m_phase == Phase::paused && m_pausedAt) {
        // The open pause is added here, or it would count as meditated: paused at 100 s and
        // finished at 160 s still gives 100.
        m_pausedTotal += seconds(*m_pausedAt, now);
        m_pausedAt.reset();
    }
    m_endedAt = now;
    m_ticker.reset();
    bell().ring(MeditationBell::Kind::end);
    music().stop(true);
    m_phase = Phase::done;
    emit changed();
    // Called last, so session() already gives the final length.
    if (onFinish)
        onFinish();
}

// Unlike finish(), rings no bell and doesn't call onFinish; the old instants stay until begin()
// clears them.
void MeditationModel::cancel() {
    m_ticker.reset();
    music().stop(true);
    assign(m_phase, Phase::setup);
}

// The planned time, sound and breath come from the current settings, so take the session before
// they change.
MeditationSession MeditationModel::session() const {
    MeditationSession s;
    s.date = m_endedAt ? *m_endedAt : clock().now();
    s.seconds = elapsed();
    s.planned = total();
    s.sound = soundName();
    s.breath = breath().name;
    return s;
}
