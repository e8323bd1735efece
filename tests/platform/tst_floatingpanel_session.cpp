#include "platform/FloatingPanel.h"
#include "platform/X11Desktop.h"

#include "MovingDisc.h"
#include "TestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

// Frames painted past Qt on a real X server: what the window holds, and the
// shared memory they are painted in.
class TestFloatingPanelSession : public QObject {
    Q_OBJECT

    static xcb_connection_t* connection() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }
    // Once this returns, the server has done everything asked before.
    static void sync() {
        xcb_connection_t* c = connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    // What the server holds in the window, as premultiplied ARGB.
    static QImage windowContent(WId window, QSize size) {
        xcb_connection_t* c = connection();
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window), 0, 0,
                                              quint16(size.width()), quint16(size.height()), ~0u),
                                nullptr);
        if (!reply)
            return {};
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        if (reply->depth == 32 && xcb_get_image_data_length(reply) == int(image.sizeInBytes()))
            std::memcpy(image.bits(), xcb_get_image_data(reply), std::size_t(image.sizeInBytes()));
        else
            image = QImage();
        std::free(reply);
        return image;
    }
    // The shared memory segments this process made that still exist.
    static int segments() {
        QFile f(QStringLiteral("/proc/sysvipc/shm"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        int n = 0;
        f.readLine(); // the head
        for (QByteArray line = f.readLine(); !line.isEmpty(); line = f.readLine()) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            n += fields.size() > 4 && fields[4].toLongLong() == getpid() ? 1 : 0;
        }
        return n;
    }

private slots:
    void initTestCase() {
        TestSupport::requirePrivateHome();
        QVERIFY2(qEnvironmentVariableIsSet("ORVO_SESSION"), "run inside scripts/headless-session.sh");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void framesInSharedMemoryReachTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small panel") << QSize(90, 70);
        QTest::newRow("panel too large for the socket") << QSize(300, 240);
    }
    void framesInSharedMemoryReachTheWindow() {
        QFETCH(QSize, size);
        const int before = segments();
        FloatingPanel panel(size);
        MovingDisc* disc = showDisc(panel);
        QVERIFY(disc);
        QVERIFY(X11Desktop::takesImages(panel.nativeWindow()));
        disc->paintedByQt = QRegion();
        for (int i = 0; i < 8; ++i) {
            disc->step();
            sync();
            const QImage shown = windowContent(panel.nativeWindow(), size * panel.devicePixelRatioF());
            QVERIFY(!shown.isNull());
            QImage expected = freshPicture(panel);
            expected.setDevicePixelRatio(1); // the server knows only device pixels
            QCOMPARE(shown, expected);
        }
        // Past Qt, in one segment of memory shared with the server.
        QVERIFY(disc->paintedByQt.isEmpty());
        QCOMPARE(segments(), before + 1);
    }

    void segmentsGoWithTheirFrames() {
        const int before = segments();
        {
            FloatingPanel panel(QSize(60, 50));
            MovingDisc* disc = showDisc(panel);
            QVERIFY(disc);
            disc->step();
            sync();
            QCOMPARE(segments(), before + 1);
            // A new size gets a new segment; the old one goes.
            panel.resize(80, 60);
            QCoreApplication::processEvents();
            disc->step();
            sync();
            QCOMPARE(segments(), before + 1);
            // So does a new native window.
            panel.setLevel(WindowLevel::normal);
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
            QCoreApplication::processEvents();
            disc->step();
            sync();
            QCOMPARE(segments(), before + 1);
        }
        sync();
        QCOMPARE(segments(), before);
    }
};

QTEST_MAIN(TestFloatingPanelSession)
#include "tst_floatingpanel_session.moc"
