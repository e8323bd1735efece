#include "WritingRig.h"
#include "writing/TextLibraryView.h"
#include "writing/WritingText.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

// The text library over 1,000 saved texts of about 10 KB each.
class BenchTextLibrary : public QObject {
    Q_OBJECT
    WritingRig m_rig;

private slots:
    void initTestCase() {
        const QString body =
            QString(QStringLiteral("Fale przychodzą co kilka sekund, a ja liczę oddechy. ")).repeated(190);
        QDir().mkpath(m_rig.dir.filePath(QStringLiteral("texts")));
        for (int i = 0; i < 1000; ++i) {
            WritingSession s = WritingRig::record(QStringLiteral("Projekt %1").arg(i % 12));
            const QString path = m_rig.dir.filePath(QStringLiteral("texts/%1.md").arg(i));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(
                writingFileContent(s.title, s.seconds, s.words, s.pages, s.format, body + QString::number(i))
                    .toUtf8());
            s.file = path;
            m_rig.log->add(s);
        }
    }

    // Reading the texts, building the list and its first picture.
    void open1000() {
        QBENCHMARK {
            TextLibraryView view(
                m_rig.log.get(), [] {}, [] {});
            view.resize(540, 720);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QCOMPARE(view.library().texts().size(), 1000);
        }
    }

    // Two keystrokes in the search field, each with the list redrawn: a
    // letter that every text holds, and its deletion.
    void twoSearchKeystrokes() {
        TextLibraryView view(
            m_rig.log.get(), [] {}, [] {});
        view.resize(540, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.searchField()->setFocus();
        QBENCHMARK {
            QTest::keyClick(view.searchField(), Qt::Key_O);
            view.repaint();
            QTest::keyClick(view.searchField(), Qt::Key_Backspace);
            view.repaint();
        }
        QCOMPARE(view.library().query(), QString());
    }

    // A search that finds nothing reads every body to its end.
    void searchForNothing() {
        TextLibraryView view(
            m_rig.log.get(), [] {}, [] {});
        view.library().setQuery(QStringLiteral("zzzzz"));
        QBENCHMARK {
            QVERIFY(view.library().shown().isEmpty());
        }
    }
};

QTEST_MAIN(BenchTextLibrary)
#include "bench_text_library.moc"
