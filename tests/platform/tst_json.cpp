/*
 * Checks the JSON layer from the text it writes up to store files on disk. The first tests pin the
 * exact bytes written and what the readers of JSON, dates and UUIDs accept or refuse; a slot
 * ending in _data fills the rows for the test of the same name. The later tests drive
 * JsonStoreFile in a temporary folder of their own: load() sets a status, and the first write
 * after a damaged load keeps the old file under another name before the new content takes its
 * place.
 */
#include "TestSupport.h"
#include "platform/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestJson : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    // Pins the stored form byte for byte: keys in sorted order, two spaces per level, a space on
    // both sides of the colon, an empty array on one line, slashes escaped and no newline at the
    // end.
    void writesTheStoredLayout() {
        QJsonObject inner{{QStringLiteral("b"), 1.5}, {QStringLiteral("a"), QStringLiteral("x/y")}};
        QJsonObject o{{QStringLiteral("zeta"), true},
                      {QStringLiteral("alpha"), QJsonArray{1, 2}},
                      {QStringLiteral("mid"), inner},
                      {QStringLiteral("n"), 1500.0},
                      {QStringLiteral("empty"), QJsonArray()}};
        // Whole numbers lose their fraction, so 1500.0 is stored as 1500, while 1.5 stays as it
        // is.
        const QByteArray expected = "{\n"
                                    "  \"alpha\" : [\n"
                                    "    1,\n"
                                    "    2\n"
                                    "  ],\n"
                                    "  \"empty\" : [],\n"
                                    "  \"mid\" : {\n"
                                    "    \"a\" : \"x\\/y\",\n"
                                    "    \"b\" : 1.5\n"
                                    "  },\n"
                                    "  \"n\" : 1500,\n"
                                    "  \"zeta\" : true\n"
                                    "}";
        QCOMPARE(Json::write(o).value(), expected);
        // The compact form keeps the key order and the escaped slash and drops only the white
        // space.
        QCOMPARE(Json::writeCompact(inner).value(), QByteArray("{\"a\":\"x\\/y\",\"b\":1.5}"));
    }

    void escapesStringsAndKeepsUnicode() {
        // The space after \x01 ends that escape: a hex digit in its place would be taken as part
        // of the same character.
        const QJsonArray a{QStringLiteral("\"q\"\\\n\t\x01 żółw")};
        QCOMPARE(Json::writeCompact(a).value(),
                 QByteArray("[\"\\\"q\\\"\\\\\\n\\t\\u0001 ") + QStringLiteral("żółw").toUtf8() + "\"]");
        // What we write reads back the same.
        QCOMPARE(Json::parse(Json::write(a).value()).value(), QJsonValue(a));
    }

    void numbersRoundTrip_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << 0.0 << QByteArray("[0]");
        QTest::newRow("fraction") << 0.1 << QByteArray("[0.1]");
        QTest::newRow("negative") << -12.25 << QByteArray("[-12.25]");
        QTest::newRow("seconds") << 3599.5 << QByteArray("[3599.5]");
        // 1e20 is above the largest 64-bit integer, about 9.2e18, and is expected in exponent
        // form.
        QTest::newRow("large") << 1e20 << QByteArray("[1e+20]");
    }
    void numbersRoundTrip() {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        const QByteArray out = Json::writeCompact(QJsonArray{value}).value();
        QCOMPARE(out, text);
        // QCOMPARE allows doubles a tiny relative difference, so the comparison of the text above
        // is the exact one.
        QCOMPARE(Json::parse(out)->toArray().at(0).toDouble(), value);
    }

    void parseIsStrict_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("ok");
        QTest::newRow("array") << QByteArray("[1, 2]") << true;
        // White space may stand before and after the value; the next row shows that other text may
        // not.
        QTest::newRow("object") << QByteArray(" {\"a\" : 1} \n") << true;
        QTest::newRow("trailing text") << QByteArray("[1] x") << false;
        QTest::newRow("trailing comma") << QByteArray("[1,]") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("truncated") << QByteArray("[{\"a\" : ") << false;
        // The byte 0xff cannot occur anywhere in UTF-8, so the whole text is refused rather than
        // read with a replacement character.
        QTest::newRow("bad utf8") << QByteArray("[\"\xff\"]") << false;
    }
    void parseIsStrict() {
        QFETCH(QByteArray, data);
        QFETCH(bool, ok);
        QCOMPARE(Json::parse(data).has_value(), ok);
    }

    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // The accepted form is a date, T, a time in whole seconds and a capital Z. The rows that
        // follow break one part of it at a time or sit at the edges of the calendar.
        QTest::newRow("utc") << QStringLiteral("2026-12-17T09:41:07Z") << true;
        QTest::newRow("fraction") << QStringLiteral("2026-12-17T09:41:07.5Z") << false;
        QTest::newRow("offset") << QStringLiteral("2026-12-17T09:41:07+01:00") << false;
        QTest::newRow("no zone") << QStringLiteral("2026-12-17T09:41:07") << false;
        QTest::newRow("bad month") << QStringLiteral("2026-13-17T09:41:07Z") << false;
        QTest::newRow("date only") << QStringLiteral("2026-12-17") << false;
        QTest::newRow("leap day") << QStringLiteral("2024-02-29T23:59:59Z") << true;
        // A year divisible by 100 has a leap day only if 400 divides it too: 2000 has one, 1900
        // further down has not.
        QTest::newRow("leap day of a 400th year") << QStringLiteral("2000-02-29T00:00:00Z") << true;
        QTest::newRow("no leap day") << QStringLiteral("2023-02-29T12:00:00Z") << false;
        QTest::newRow("no leap day of a 100th year") << QStringLiteral("1900-02-29T12:00:00Z") << false;
        QTest::newRow("31 April") << QStringLiteral("2026-04-31T12:00:00Z") << false;
        QTest::newRow("day 0") << QStringLiteral("2026-04-00T12:00:00Z") << false;
        QTest::newRow("year 0") << QStringLiteral("0000-01-01T00:00:00Z") << false;
        QTest::newRow("first year") << QStringLiteral("0001-01-01T00:00:00Z") << true;
        QTest::newRow("before 1970") << QStringLiteral("1969-12-31T23:59:59Z") << true;
        QTest::newRow("hour 24") << QStringLiteral("2026-12-17T24:00:00Z") << false;
        QTest::newRow("leap second") << QStringLiteral("2016-12-31T23:59:60Z") << false;
        // This text has the usual 20 characters with each separator in place, so only a check of
        // every digit refuses it; a lenient number conversion would read +2 as 2.
        QTest::newRow("sign in a field") << QStringLiteral("2026-+2-17T09:41:07Z") << false;
        // U+0661 is a digit in Unicode's terms, so a test for digits in general would let it pass.
        // In UTF-8 it takes two bytes, which makes the byte form 21 long instead of 20.
        QTest::newRow("non-Latin digit") << QStringLiteral("2026-12-1\u0661T09:41:07Z") << false;
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const auto d = Json::parseDate(text);
        QCOMPARE(d.has_value(), ok);
        // The bytes of a file read by the same rules.
        const auto fromBytes = Json::parseDate(QByteArrayView(text.toUtf8()));
        // Text and bytes go in through separate overloads, which have to agree on each row, the
        // refused ones included.
        QCOMPARE(fromBytes.has_value(), ok);
        // A refused row holds no value, and the comparisons below dereference both results.
        if (!ok)
            return;
        // Accepted rows are already in the written form, so parsing and writing must give back the
        // same characters.
        QCOMPARE(Json::dateText(*d), text);
        QCOMPARE(*fromBytes, *d);
        // The instant QDate and QTime give.
        const QDateTime civil(QDate::fromString(text.left(10), Qt::ISODate),
                              QTime::fromString(text.mid(11, 8), Qt::ISODate), QTimeZone::utc());
        // The row 1969-12-31T23:59:59Z gives -1000 here, which shows that instants before the
        // epoch are counted backwards correctly.
        QCOMPARE(d->toMSecsSinceEpoch(), civil.toMSecsSinceEpoch());
    }

    void datesDropSubSecondsAndConvertToUtc() {
        // 10:41:07.900 at 3600 seconds east of UTC is 09:41:07.900 in UTC. The 900 ms are cut off;
        // rounding would give second 08.
        const QDateTime local(QDate(2026, 12, 17), QTime(10, 41, 7, 900), QTimeZone(3600));
        QCOMPARE(Json::dateText(local), QStringLiteral("2026-12-17T09:41:07Z"));
    }

    void uuids() {
        const QUuid id = QUuid::fromString(QStringLiteral("{6f1c2a4e-0b7d-4c1e-9a3b-2d5e8f7a1b0c}"));
        // Writing gives capitals without braces; reading takes either case.
        QCOMPARE(Json::uuidText(id), QStringLiteral("6F1C2A4E-0B7D-4C1E-9A3B-2D5E8F7A1B0C"));
        QCOMPARE(Json::parseUuid(QStringLiteral("6f1c2a4e-0b7d-4c1e-9a3b-2d5e8f7a1b0c")).value(), id);
        QCOMPARE(Json::parseUuid(QStringLiteral("6F1C2A4E-0B7D-4C1E-9A3B-2D5E8F7A1B0C")).value(), id);
        // QUuid accepts the braces, as the first line of this test shows, but parseUuid takes only
        // the bare form with its dashes.
        QVERIFY(!Json::parseUuid(QStringLiteral("{6f1c2a4e-0b7d-4c1e-9a3b-2d5e8f7a1b0c}")));
        QVERIFY(!Json::parseUuid(QStringLiteral("6f1c2a4e0b7d4c1e9a3b2d5e8f7a1b0c")));
        QVERIFY(!Json::parseUuid(QStringLiteral("not-a-uuid")));
        // Length and dashes are right here; only the last character, g, is not a hex digit.
        QVERIFY(!Json::parseUuid(QStringLiteral("6f1c2a4e-0b7d-4c1e-9a3b-2d5e8f7a1b0g")));
        QCOMPARE(Json::parseUuid(QByteArrayView("6F1C2A4E-0B7D-4C1E-9A3B-2D5E8F7A1B0C")).value(), id);
    }

    void atomicWriteCreatesTheFolder() {
        QTemporaryDir dir;
        // Neither a nor a/b exists yet, so the write has to create both levels.
        const QString path = dir.filePath(QStringLiteral("a/b/c.json"));
        QVERIFY(Json::writeFileAtomically(path, "[]"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[]"));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::Files).size(), 1); // no temp left
    }

    void damagedFileIsKeptAsideOnFirstWrite() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.json"));
        // A fixed stamp makes the name of the copy predictable: 20:05:09 UTC on 18 December 2026
        // becomes 20261218T200509Z.
        const QDateTime stamp(QDate(2026, 12, 18), QTime(20, 5, 9), Qt::UTC);
        const QString aside = path + QStringLiteral(".damaged-20261218T200509Z");
        // Both rounds use the same stamp, so the second copy would collide with the first if the
        // name were not made unique.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(Json::writeFileAtomically(path, "[{\"broken\""));
            JsonStoreFile file(path);
            file.setStampTime(stamp);
            QVERIFY(!file.load());
            QCOMPARE(file.status(), JsonStoreFile::LoadStatus::Undecodable);
            QVERIFY(QFile::exists(path)); // nothing moves until the store writes
            QVERIFY(file.write(QJsonArray{1}));
            // The second damaged file never replaces the first one kept aside.
            QCOMPARE(file.damagedCopy(), round == 0 ? aside : aside + QStringLiteral("-2"));
            QFile kept(file.damagedCopy());
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("[{\"broken\""));
            // The damage was dealt with by the first write, so this one must not put the good file
            // aside as well.
            QVERIFY(file.write(QJsonArray{2})); // later writes just replace the new file
            // Round 0 ends with s.json and one copy, 2 files; round 1 adds the copy ending in -2,
            // which makes 3.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), round + 2);
        }
    }

    void wrongContentIsAlsoKeptAside() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.json"));
        QVERIFY(Json::writeFileAtomically(path, "{\"valid\" : \"but not ours\"}"));
        JsonStoreFile file(path);
        QVERIFY(file.load());
        // The text is valid JSON, so load() succeeds and only the caller can tell that the content
        // is wrong. This call makes the next write treat the file as damaged.
        file.markUndecodable();
        QVERIFY(file.write(QJsonArray()));
        QVERIFY(!file.damagedCopy().isEmpty());
        QVERIFY(QFile::exists(file.damagedCopy()));
    }

    void missingFileIsNotDamage() {
        QTemporaryDir dir;
        JsonStoreFile file(dir.filePath(QStringLiteral("new/s.json")));
        QVERIFY(!file.load());
        QCOMPARE(file.status(), JsonStoreFile::LoadStatus::Missing);
        // Nothing was there to keep, so the write creates the folder and the file and names no
        // copy.
        QVERIFY(file.write(QJsonArray()));
        QVERIFY(file.damagedCopy().isEmpty());
        QCOMPARE(QDir(dir.filePath(QStringLiteral("new"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("s.json")});
    }

    void unreadableFileIsDamage() {
        // A folder in the file's place exists but cannot be read as a file (a
        // permission test would not hold for root).
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.json"));
        QVERIFY(QDir().mkpath(path));
        JsonStoreFile file(path);
        QVERIFY(!file.load());
        QCOMPARE(file.status(), JsonStoreFile::LoadStatus::Unreadable);
        QVERIFY(file.write(QJsonArray()));
        // The folder itself was moved aside like a damaged file, which freed its name for the
        // regular file.
        QVERIFY(QFileInfo(file.damagedCopy()).isDir());
        QVERIFY(QFileInfo(path).isFile());
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
