/*
 * Runs the application in the test process with a real tray icon, makes its disk fail, and checks
 * that the first failed write shows a notice naming the store file and the reason, while a second
 * shows no new one.
 */
#include "AppFixture.h"
#include "FailingDisk.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

// The notice the tray icon shows beside itself (Qt's own balloon on an
// XEmbed tray).
QWidget* shownNotice() {
    // Matched by class name because QBalloonTip is private to Qt and has no public header to cast
    // with.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QBalloonTip"))
            return w;
    return nullptr;
}

QString textOf(QWidget* notice) {
    QStringList texts;
    // A label that holds just a picture has no text and is left out.
    for (QLabel* label : notice->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

class TestStoreNoticeSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the headless session");
    }

    void aFailedWriteIsToldByTheTray() {
        // The notice comes once a run, so what is remembered of earlier failures is cleared before
        // the launch.
        StoreWrites::resetForTests();
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
        AppFixture f;
        f.realTray = true;
        f.launch();
        // Set up after the launch, so the toggle's write is the one that fails.
        FailingDisk disk;
        f.app->toggleOnTop();
        QTRY_VERIFY_WITH_TIMEOUT(shownNotice(), 5000);
        QWidget* notice = shownNotice();
        QCOMPARE(textOf(notice), AppDelegate::writeFailureText(QFileInfo(f.defaults->filePath()).fileName(),
                                                               QStringLiteral("No space left on device")));
        QString dir = qEnvironmentVariable("ORVO_RENDER_DIR");
        if (dir.isEmpty())
            dir = QDir::tempPath();
        QDir().mkpath(dir);
        QVERIFY(notice->grab().save(dir + QStringLiteral("/session-write-failure-notice.png")));

        // Told once a run: a second failure shows no new notice (a new one
        // would take the place of this one).
        const QPointer<QWidget> first(notice);
        f.app->toggleOnTop();
        QTest::qWait(300);
        // The QPointer turns null if the notice is deleted, so a replaced notice fails here.
        QVERIFY(first && shownNotice() == first);
    }
};

QTEST_MAIN(TestStoreNoticeSession)
#include "tst_store_notice_session.moc"
