/*
 * Turns a playlist file into a list of tracks that exist on disk and plays them one at a time, in
 * a circle. Each start goes through begin, which gets a player from the factory and puts it in
 * m_player only once it runs. A player that is to fade out moves to m_retiring, where a clock
 * callback stops and drops it while its successor already plays. State is stored before its signal
 * goes out, so listeners read the new values.
 */
#include "kit/WritingMusic.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/Paths.h"

namespace {

// Tabs and the Unicode space separators; line ends are not trimmed.
bool isBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

// "dir/X.mp3" → "dir/X"; a leading dot of a file name is no extension.
QString withoutExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // With no slash the index is -1, so ".mp3" stays whole, as does "dir.v2/X", whose last dot
    // lies before the slash. "a.b.mp3" loses only its last part.
    if (dot <= slash + 1)
        return path;
    return path.left(dot);
}

bool isAudioFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// Returns a reference so that setShared can assign through it; null means that no replacement is
// set.
WritingMusic*& sharedOverride() {
    static WritingMusic* music = nullptr;
    return music;
}

} // namespace

QString MusicTrack::file() const {
    return url.fileName();
}

size_t qHash(const MusicTrack& track, size_t seed) {
    // The has_value flags keep a missing band or about apart from an empty one in what is hashed.
    return qHashMulti(seed, track.url, track.name, track.band.value_or(QString()), track.band.has_value(),
                      track.about.value_or(QString()), track.about.has_value());
}

QList<MusicTrack> MusicTrack::parsePlaylist(const QByteArray& utf8, const QString& folder) {
    // Stateless makes a sequence cut off at the end an error too. One invalid byte empties the
    // whole text, so the result is then no tracks rather than garbled names.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(utf8);
    if (decoder.hasError())
        text.clear();
    // A byte-order mark would otherwise glue itself to the first file name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<MusicTrack> tracks;
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        // Lines from an editor that ends them with CR LF.
        if (line.endsWith(u'\r'))
            line.chop(1);
        QStringList pieces;
        // Empty fields vanish and later ones move up: "a.mp3||B" makes B the name. A field of
        // blanks stays as an empty string, so "a.mp3| |B" has an empty name and the band B.
        for (QStringView piece : line.split(u'|', Qt::SkipEmptyParts))
            pieces.append(trimBlanks(piece));
        if (pieces.isEmpty() || pieces[0].isEmpty())
            continue;

        const QString& first = pieces[0];
        const QString bare = withoutExtension(first);
        QString path;
        // An .m4a beside the listed file wins: "rain.mp3" tries "rain.m4a" first, then "rain.mp3".
        // A line with neither is skipped, so track indexes count playable entries, not lines.
        for (const QString& candidate : {bare + QStringLiteral(".m4a"), first}) {
            const QString full = Paths::join(folder, candidate);
            if (isAudioFile(full)) {
                path = full;
                break;
            }
        }
        if (path.isEmpty())
            continue;

        MusicTrack track;
        track.url = QUrl::fromLocalFile(path);
        track.name = pieces.size() > 1 ? pieces[1] : bare;
        if (pieces.size() > 2)
            track.band = pieces[2];
        if (pieces.size() > 3)
            track.about = pieces[3];
        tracks.append(track);
    }
    return tracks;
}

WritingMusic& WritingMusic::shared() {
    // Checked on each call and before the static below, so a replacement set early keeps the
    // default instance from being built.
    if (WritingMusic* music = sharedOverride())
        return *music;
    // Made once, also when two threads meet here; kept for the life of the process.
    static WritingMusic* music = [] {
        auto* m = new WritingMusic(AudioPlayerFactory::media(), nullptr, folder());
        // Players must go before the application takes the sound system down.
        qAddPostRoutine([] { music->releaseAll(); });
        return m;
    }();
    return *music;
}

void WritingMusic::setShared(WritingMusic* music) {
    // The pointer is not owned: the caller keeps the object alive while it is set, and passes null
    // to return to the default.
    sharedOverride() = music;
}

QString WritingMusic::folder() {
    return Paths::join(Paths::resources(), QStringLiteral("music"));
}

WritingMusic::WritingMusic(AudioPlayerFactory& factory, Clock* clock, const QString& folder, QObject* parent)
    : QObject(parent)
    , m_factory(factory)
    , m_clock(clock)
    , m_folder(folder) {
    reload();
}

WritingMusic::~WritingMusic() {
    releaseAll();
}

// A playlist that can't be opened gives an empty list. The index and a running player are left as
// they are, so current() looks the old index up in the new list.
void WritingMusic::reload() {
    QFile file(Paths::join(m_folder, QStringLiteral("playlist.txt")));
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    m_tracks = MusicTrack::parsePlaylist(text, m_folder);
    emit tracksChanged();
    emit changed();
}

Clock& WritingMusic::clock() const {
    return m_clock ? *m_clock : Clock::current();
}

std::optional<MusicTrack> WritingMusic::current() const {
    if (m_index >= 0 && m_index < m_tracks.size())
        return m_tracks[m_index];
    return std::nullopt;
}

// The index must be valid for m_tracks. On failure the new player is destroyed on return, playing
// turns false and m_index keeps its value.
bool WritingMusic::begin(int i, double fadeIn) {
    std::unique_ptr<AudioPlayer> player = m_factory.create(m_tracks[i].url.toLocalFile(), clock());
    if (!player) {
        setPlaying(false);
        return false;
    }
    AudioPlayer* raw = player.get();
    // The end and a late failure may be reported from inside the player's own
    // call stack: handle them on a later turn of the event loop.
    connect(
        raw, &AudioPlayer::finished, this, [this, raw] { trackFinished(raw); }, Qt::QueuedConnection);
    connect(
        raw, &AudioPlayer::failed, this, [this, raw] { trackFailed(raw); }, Qt::QueuedConnection);
    // A track alone in the list repeats inside its player, as loopOne does; otherwise the end of
    // the track leads to trackFinished.
    player->setLoops(m_loopOne || m_tracks.size() == 1 ? -1 : 0);
    // Silent before play() so that the fade starts from nothing instead of a burst at full volume.
    player->setVolume(0);
    if (!player->play()) {
        setPlaying(false);
        return false;
    }
    player->fadeTo(m_muted ? 0.0f : volume, fadeIn);
    // The player goes in first, then the index, then the playing state, so a slot on any of these
    // signals already finds the new player. After a natural end this also destroys the finished
    // one.
    m_player = std::move(player);
    setIndex(i);
    setPlaying(true);
    return true;
}

bool WritingMusic::play(int from, bool loopOne) {
    stop(false);
    if (m_tracks.isEmpty())
        return false;
    m_loopOne = loopOne;
    // An index out of range goes to the nearest track: with three tracks, 7 becomes 2 and -1
    // becomes 0.
    const int i = std::clamp(from, 0, static_cast<int>(m_tracks.size()) - 1);
    return begin(i, loopOne ? 4.0 : 1.5);
}

void WritingMusic::detach(AudioPlayer& player) {
    player.disconnect(this);
}

void WritingMusic::retire(std::unique_ptr<AudioPlayer> player, double fade, double stopAfter) {
    player->fadeTo(0.0f, fade);
    m_retiring.push_back(Retiring{std::move(player), nullptr});
    auto it = std::prev(m_retiring.end());
    // The callback holds an iterator, so m_retiring has to be a container whose iterators survive
    // adding and removing other entries.
    it->stop = clock().after(stopAfter, [this, it] {
        it->player->stop();
        m_retiring.erase(it);
    });
}

void WritingMusic::stop(bool fade) {
    if (!m_player) {
        setPlaying(false);
        return;
    }
    // Taken out before playingChanged is emitted, so a slot that asks for the time or calls stop
    // again finds no player.
    std::unique_ptr<AudioPlayer> player = std::move(m_player);
    setPlaying(false);
    detach(*player);
    // The stop comes 0.1 s after the fade ends, so the sound is not cut while still audible.
    if (fade)
        retire(std::move(player), 1.0, 1.1);
    else
        player->stop();
}

void WritingMusic::next() {
    if (!m_playing || m_tracks.isEmpty())
        return;
    if (std::unique_ptr<AudioPlayer> old = std::move(m_player)) {
        detach(*old);
        retire(std::move(old), 0.5, 0.55);
    }
    // Wraps round: after index 2 of 3 comes 0. The new track fades in while the old one is still
    // fading out.
    begin((m_index + 1) % static_cast<int>(m_tracks.size()), 0.8);
}

void WritingMusic::trackFinished(const QPointer<AudioPlayer>& finished) {
    // A report may still be queued when next() has moved its player to m_retiring; comparing with
    // the current player ignores it.
    if (!m_player || finished != m_player.get())
        return;
    if (m_playing && !m_tracks.isEmpty())
        begin((m_index + 1) % static_cast<int>(m_tracks.size()), 0.05);
}

void WritingMusic::trackFailed(const QPointer<AudioPlayer>& failed) {
    // Like a start that fails: the music stops and the next track is not tried.
    if (!m_player || failed != m_player.get())
        return;
    std::unique_ptr<AudioPlayer> player = std::move(m_player);
    detach(*player);
    player->stop();
    setPlaying(false);
}

void WritingMusic::setMuted(bool muted) {
    const bool changedValue = m_muted != muted;
    m_muted = muted;
    if (changedValue) {
        emit mutedChanged(muted);
        emit changed();
    }
    // Muting only fades the volume, so the track keeps running and unmuting picks it up further
    // on. Tracks started meanwhile read m_muted in begin.
    if (m_player)
        m_player->fadeTo(muted ? 0.0f : volume, 0.4);
}

void WritingMusic::seekForTest(double seconds) {
    if (m_player)
        m_player->setCurrentTime(seconds);
}

double WritingMusic::currentTime() const {
    return m_player ? m_player->currentTime() : 0;
}

double WritingMusic::duration() const {
    return m_player ? m_player->duration() : 0;
}

void WritingMusic::setPlaying(bool playing) {
    if (m_playing == playing)
        return;
    m_playing = playing;
    emit playingChanged(playing);
    emit changed();
}

// Stopping does not reset the index, so current() still names the last track afterwards.
void WritingMusic::setIndex(int index) {
    if (m_index == index)
        return;
    m_index = index;
    emit indexChanged(index);
    emit changed();
}

// Emits no signals and leaves m_playing alone, as it also runs from the destructor and at
// application exit. A second call finds nothing left to do.
void WritingMusic::releaseAll() {
    m_retiring.clear();
    if (m_player) {
        detach(*m_player);
        m_player->stop();
        m_player.reset();
    }
}
