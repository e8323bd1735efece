/*
 * Checks that a viewer installed through setShared receives the calls made on shared(), paths with
 * spaces unchanged, and that null brings back a DesktopFileViewer.
 */
#include "TestSupport.h"
#include "platform/FileViewer.h"

#include <QtTest>

class TestFileViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void sharedIsReplaceable() {
        FakeFileViewer fake;
        FileViewer::setShared(&fake);
        FileViewer::shared().reveal(QStringLiteral("/tmp/a b/Deva.md"));
        FileViewer::shared().openFolder(QStringLiteral("/tmp/a b"));
        // Uninstalled before the comparisons, because a failing QCOMPARE returns at once and the
        // fake dies with this function.
        FileViewer::setShared(nullptr);
        QCOMPARE(fake.revealed, QStringList{QStringLiteral("/tmp/a b/Deva.md")});
        QCOMPARE(fake.opened, QStringList{QStringLiteral("/tmp/a b")});
        QVERIFY(dynamic_cast<DesktopFileViewer*>(&FileViewer::shared()));
    }
};

QTEST_GUILESS_MAIN(TestFileViewer)
#include "tst_fileviewer.moc"
