/*
 * Checks the folders the program uses and the font its symbols are drawn with. The path tests
 * compare the folders with the environment, then put a link, a plain file and, as root, another
 * user's folder in the place of the temporary one. They work on the real path that
 * Paths::temporary() returns, so each obstacle has to be removed before the next is set up. The
 * symbol tests hold the table against the font and count the pixels of one drawn glyph.
 */
#include "TestSupport.h"
#include "platform/Paths.h"
#include "platform/Symbols.h"

#include <QDir>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestPathsSymbols : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void foldersFollowTheEnvironment() {
        QCOMPARE(Paths::appSupport(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvolane"));
        QCOMPARE(Paths::documents(), QDir::homePath() + QStringLiteral("/Documents/ORVO"));
        const QString tmp = Paths::temporary();
        QVERIFY(tmp.startsWith(qEnvironmentVariable("TMPDIR")));
        QVERIFY(QFileInfo(tmp).isDir());
        QCOMPARE(QFileInfo(tmp).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        Paths::setResourcesOverride(QStringLiteral("/x/res"));
        QCOMPARE(Paths::resources(), QStringLiteral("/x/res"));
        // The override lasts beyond this test, so an empty one is set to bring the default back.
        Paths::setResourcesOverride({});
        QVERIFY(Paths::resources().endsWith(QStringLiteral("/resources")));
    }

    // The per-user temporary folder sits in a folder anyone may write to:
    // only a folder of our own, reached without a link, is used.
    void temporaryFolderMustBeOurOwn() {
        const QString tmp = Paths::temporary();
        QVERIFY(!tmp.isEmpty());
        const QByteArray name = QFile::encodeName(tmp);
        // The folder is opened up to 0755 on purpose: the next call has to return the same path
        // and take the rights of group and others away again.
        QCOMPARE(::chmod(name.constData(), 0755), 0);
        QCOMPARE(Paths::temporary(), tmp);
        QCOMPARE(QFileInfo(tmp).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup),
                 QFile::Permissions());

        QTemporaryDir elsewhere;
        QVERIFY(QDir(tmp).removeRecursively());
        QVERIFY(QFile::link(elsewhere.path(), tmp));
        // The link leads to a folder of the same user, yet it is refused, because what counts is
        // the entry at the path itself. An empty string reports the refusal.
        QCOMPARE(Paths::temporary(), QString());
        QVERIFY(QFile::remove(tmp));

        QFile plain(tmp);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QCOMPARE(Paths::temporary(), QString());
        QVERIFY(QFile::remove(tmp));

        // Giving a folder to another owner takes root, so other users skip this case.
        if (::getuid() == 0) {
            QVERIFY(QDir().mkdir(tmp));
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
            QCOMPARE(Paths::temporary(), QString());
            QVERIFY(QDir().rmdir(tmp));
        }
        // Gone: made anew, private.
        QCOMPARE(Paths::temporary(), tmp);
        QVERIFY(QFileInfo(tmp).isDir() && !QFileInfo(tmp).isSymLink());
    }

    void join_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("joined");
        QTest::newRow("plain") << "/a"
                               << "b.json"
                               << "/a/b.json";
        QTest::newRow("slashes") << "/a/"
                                 << "/b"
                                 << "/a/b";
        // No slash is added after an empty folder, since that would turn the relative b into the
        // absolute /b.
        QTest::newRow("empty folder") << ""
                                      << "b"
                                      << "b";
    }
    void join() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, joined);
        QCOMPARE(Paths::join(a, b), joined);
    }

    void everySymbolHasAGlyphInTheFont() {
        QVERIFY(Symbols::fontAvailable());
        // QRawFont answers for this one font. Ordinary text drawing could fall back to another
        // font and hide a missing glyph.
        const QRawFont raw = QRawFont::fromFont(Symbols::font(24));
        QVERIFY(raw.isValid());
        QVERIFY(Symbols::table().size() > 90);
        for (const auto& e : Symbols::table()) {
            QVERIFY2(raw.supportsCharacter(static_cast<uint>(e.codepoint)), e.name);
            QVERIFY(Symbols::known(QString::fromLatin1(e.name)));
        }
        QCOMPARE(Symbols::glyph(QStringLiteral("book.closed.fill")), QString(QChar(0xe865)));
        QVERIFY(Symbols::glyph(QStringLiteral("no.such.symbol")).isEmpty());
    }

    void drawsATintedGlyph() {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        Symbols::draw(p, QRectF(0, 0, 32, 32), QStringLiteral("flame.fill"), QColor(255, 0, 0), 28);
        p.end();
        // Counts pixels that are both nearly opaque and strongly red, so faint edges do not count.
        // More than 50 of the 1024 shows that a shape was drawn in the tint.
        int red = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                red += qAlpha(img.pixel(x, y)) > 200 && qRed(img.pixel(x, y)) > 200 ? 1 : 0;
        QVERIFY2(red > 50, qPrintable(QString::number(red)));
    }
};

QTEST_MAIN(TestPathsSymbols)
#include "tst_paths_symbols.moc"
