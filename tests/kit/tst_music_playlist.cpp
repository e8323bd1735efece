/*
 * Checks how playlist text turns into tracks and how a player takes them in. Each data row gives
 * the files to create, the playlist bytes and the expected tracks; parse() creates the files
 * first, since a line yields a track only if its file is found, then compares the tracks flattened
 * to strings. The other tests use a player on fake audio, which keeps the list it read when it was
 * built, and the equality and hash of a track.
 */
#include <QSet>
#include <QTest>

#include "MusicFixture.h"
#include "TestSupport.h"
#include "kit/WritingMusic.h"
#include "platform/FakeAudioPlayer.h"

namespace {

// "file;name;band;about" with "-" for an absent field, so rows read at a glance.
QString describe(const MusicTrack& t, const QString& folder) {
    // Cuts the folder and its slash, so a file in a subfolder keeps its relative path: with folder
    // "/tmp/f", "/tmp/f/d/x.m4a" loses 7 characters and reads "d/x.m4a".
    const QString file = t.url.toLocalFile().mid(folder.size() + 1);
    return QStringList{file, t.name, t.band.value_or(QStringLiteral("-")),
                       t.about.value_or(QStringLiteral("-"))}
        .join(u';');
}

} // namespace

class TestMusicPlaylist : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }
    void parse_data();
    void parse();
    void playerReadsPlaylistOnce();
    void trackIdentity();
};

void TestMusicPlaylist::parse_data() {
    // Column types must match both the values streamed into the rows and the types named in
    // QFETCH, or Qt Test aborts; hence the explicit QByteArray around each playlist.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("playlist");
    QTest::addColumn<QStringList>("expected");

    const QStringList a{QStringLiteral("a.m4a")};
    const QStringList ab{QStringLiteral("a.m4a"), QStringLiteral("b.m4a")};

    QTest::newRow("file only") << QStringList{"X.m4a"} << QByteArray("X.m4a\n") << QStringList{"X.m4a;X;-;-"};
    QTest::newRow("mp3 named, m4a preferred")
        << QStringList{"X.m4a", "X.mp3"} << QByteArray("X.mp3|T\n") << QStringList{"X.m4a;T;-;-"};
    // The extension in the playlist is a hint: X.mp3 gave X.m4a in the row above because both
    // files were there, and stays X.mp3 here.
    QTest::newRow("mp3 only") << QStringList{"X.mp3"} << QByteArray("X.mp3|T") << QStringList{"X.mp3;T;-;-"};
    QTest::newRow("no extension") << QStringList{"X.m4a"} << QByteArray("X|T") << QStringList{"X.m4a;T;-;-"};
    QTest::newRow("four fields, more ignored")
        << a << QByteArray("a.m4a|A|Alfa 10 Hz|Spokój|nadmiar|więcej\n")
        << QStringList{"a.m4a;A;Alfa 10 Hz;Spokój"};
    QTest::newRow("blanks trimmed") << a << QByteArray("  a.m4a \t|  A b  |\tAlfa | o  \n")
                                    << QStringList{"a.m4a;A b;Alfa;o"};
    // The literal is split after \xA0 because a hex escape takes in all hex digits that follow,
    // and the "a" of "a.m4a" is one.
    QTest::newRow("non-breaking spaces trimmed") << a
                                                 << QByteArray("\xC2\xA0"
                                                               "a.m4a\xC2\xA0|A")
                                                 << QStringList{"a.m4a;A;-;-"};
    // A piece made of blanks is trimmed to an empty string but still counts, so the band is
    // present and empty (";;") and "opis" remains the third field after the file.
    QTest::newRow("blank piece stays in place")
        << a << QByteArray("a.m4a|A|   |opis") << QStringList{"a.m4a;A;;opis"};
    // Nothing at all between two bars is no piece, so the rest moves left: "Alfa" becomes the
    // name, "opis" the band, and the description is absent.
    QTest::newRow("two bars drop a piece")
        << a << QByteArray("a.m4a||Alfa|opis") << QStringList{"a.m4a;Alfa;opis;-"};
    QTest::newRow("blank and empty lines")
        << ab << QByteArray("\n   \n\t\na.m4a\n\n\nb.m4a|B\n\n") << QStringList{"a.m4a;a;-;-", "b.m4a;B;-;-"};
    // The leading bar adds no piece, so "nic" is taken as the file; no such file exists and the
    // line is skipped.
    QTest::newRow("bar then unknown word") << a << QByteArray("|nic\na.m4a") << QStringList{"a.m4a;a;-;-"};
    QTest::newRow("leading bar before a file") << a << QByteArray("|a.m4a|A") << QStringList{"a.m4a;A;-;-"};
    QTest::newRow("comment line") << a << QByteArray("# a.m4a|komentarz\na.m4a|A")
                                  << QStringList{"a.m4a;A;-;-"};
    QTest::newRow("missing file skipped")
        << ab << QByteArray("c.m4a|C\nb.m4a|B\na.m4a|A") << QStringList{"b.m4a;B;-;-", "a.m4a;A;-;-"};
    // Unlike a bare leading bar, the blanks form a piece and take the file's place, so "a.m4a" is
    // never looked up as the file.
    QTest::newRow("blank first piece") << a << QByteArray("   |a.m4a|A") << QStringList{};
    QTest::newRow("byte-order mark") << a
                                     << QByteArray("\xEF\xBB\xBF"
                                                   "a.m4a|A")
                                     << QStringList{"a.m4a;A;-;-"};
    QTest::newRow("CR LF line ends") << ab << QByteArray("a.m4a|A|B|C\r\nb.m4a\r\n")
                                     << QStringList{"a.m4a;A;B;C", "b.m4a;b;-;-"};
    // Invalid bytes on the second line reject the whole playlist, including the valid first line.
    QTest::newRow("not UTF-8") << a << QByteArray("a.m4a|A\nb\xFF\xFE|x\n") << QStringList{};
    QTest::newRow("folder is no track") << QStringList{"d/x.m4a"} << QByteArray("d|D") << QStringList{};
    QTest::newRow("file in a subfolder")
        << QStringList{"d/x.m4a"} << QByteArray("d/x.mp3") << QStringList{"d/x.m4a;d/x;-;-"};
    // Taking ".cisza" for an extension would leave the name empty.
    QTest::newRow("dot file keeps its name")
        << QStringList{".cisza"} << QByteArray(".cisza") << QStringList{".cisza;.cisza;-;-"};
    QTest::newRow("empty") << a << QByteArray() << QStringList{};
}

void TestMusicPlaylist::parse() {
    QFETCH(QStringList, files);
    QFETCH(QByteArray, playlist);
    QFETCH(QStringList, expected);
    MusicFolder folder;
    for (const QString& f : files)
        folder.touch(f);
    QStringList got;
    for (const MusicTrack& t : MusicTrack::parsePlaylist(playlist, folder.path()))
        got << describe(t, folder.path());
    QCOMPARE(got, expected);
}

void TestMusicPlaylist::playerReadsPlaylistOnce() {
    MusicFolder folder;
    folder.touch(QStringLiteral("a.m4a"));
    folder.touch(QStringLiteral("b.m4a"));
    folder.writePlaylist("a.m4a|Pierwszy|Alfa 10 Hz|Spokojnie\nb.m4a|Drugi\n");
    // The clock and the factory are handed to the player by pointer and reference, so they are
    // declared before it and destroyed after it.
    ManualClock clock;
    FakeAudioFactory factory;
    WritingMusic music(factory, &clock, folder.path());
    QCOMPARE(music.tracks().size(), 2);
    QCOMPARE(music.tracks()[0].file(), QStringLiteral("a.m4a"));
    QCOMPARE(music.tracks()[0].band, std::optional<QString>(QStringLiteral("Alfa 10 Hz")));
    QCOMPARE(music.current()->name, QStringLiteral("Pierwszy"));

    // A changed playlist counts only for a new player.
    folder.writePlaylist("b.m4a|Drugi\n");
    QCOMPARE(music.tracks().size(), 2);
    QCOMPARE(WritingMusic(factory, &clock, folder.path()).tracks().size(), 1);
}

void TestMusicPlaylist::trackIdentity() {
    MusicTrack t{QUrl::fromLocalFile(QStringLiteral("/m/binatural-miks-binauralny.m4a")), QStringLiteral("N"),
                 QStringLiteral("Alfa 10 Hz"), std::nullopt};
    QCOMPARE(t.file(), QStringLiteral("binatural-miks-binauralny.m4a"));
    MusicTrack same = t;
    MusicTrack emptyBand = t;
    emptyBand.band = QString();
    MusicTrack otherAbout = t;
    otherAbout.about = QStringLiteral("o");
    QVERIFY(t == same);
    QVERIFY(!(t == emptyBand)); // an empty band is not a missing one
    QVERIFY(!(t == otherAbout));
    // Four tracks go in and three remain, because "same" equals t; the empty band and the other
    // description each count as different.
    const QSet<MusicTrack> set{t, same, emptyBand, otherAbout};
    QCOMPARE(set.size(), 3);
    // Equal tracks must hash alike, or QSet could keep both.
    QCOMPARE(qHash(t), qHash(same));
}

QTEST_GUILESS_MAIN(TestMusicPlaylist)
#include "tst_music_playlist.moc"
