/*
 * Checks that the microphone status follows from how opening capture streams went: nothing yet
 * gives 0, a failure gives 2, and one success gives 3, which a later failure does not undo.
 */
#include "platform/MicAccess.h"

#include <QtTest>

class TestMicAccess : public QObject {
    Q_OBJECT

private slots:
    // The status outlives a test row, so it is cleared before each one.
    void init() { MicAccess::reset(); }

    void followsWhatTheCaptureStreamsDid_data() {
        QTest::addColumn<QList<bool>>("opened");
        QTest::addColumn<int>("status");
        QTest::newRow("nothing opened yet") << QList<bool>{} << 0;
        QTest::newRow("a stream opened") << QList<bool>{true} << 3;
        QTest::newRow("opening failed") << QList<bool>{false} << 2;
        QTest::newRow("failed, then opened") << QList<bool>{false, true} << 3;
        QTest::newRow("opened once, a later failure is the device's") << QList<bool>{true, false} << 3;
    }
    void followsWhatTheCaptureStreamsDid() {
        QFETCH(QList<bool>, opened);
        QFETCH(int, status);
        for (bool o : opened)
            MicAccess::captureOpened(o);
        QCOMPARE(int(MicAccess::status()), status);
    }
};

QTEST_APPLESS_MAIN(TestMicAccess)
#include "tst_micaccess.moc"
