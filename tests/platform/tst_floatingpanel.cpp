/*
 * Exercises floating panels: their window flags, levels and stacking, their content and focus, the
 * painted cells of an image, and frames that reach the window past Qt's own painting. The frame
 * tests install a fake sink, step a MovingDisc inside a panel and compare what the sink recorded
 * with the region Qt painted. The sink is static state that outlives a panel, so it is set before
 * the panel is built and reset to nullopt once the panel's block has closed. FakeWindow copies an
 * image the moment it is put, while LazyWindow keeps its address and reads it later, the way a
 * server reads shared memory.
 */
#include "platform/FloatingPanel.h"

#include "platform/ChildWindows.h"
#include "platform/X11Desktop.h"

#include "MovingDisc.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

class TestFloatingPanel : public QObject {
    Q_OBJECT

private slots:
    void factoryPanelIsFloatingAndNonActivating();
    void keyPanelActivates();
    void normalLevelDropsStayOnTop();
    void closingKeepsThePanel();
    void hostKeepsPanelSize();
    void focusFirstTextInput_data();
    void focusFirstTextInput();
    void focusWithoutInputLeavesFocusAlone();
    void levelOrderKeepsLevelsAndSides();
    void childrenFollowTheirParentsLevel();
    void paintedCellsFollowThePainting();
    void cellGridLooksAgainOnlyWhereRepainted();
    void backgroundOnScreenAndInPictures();
    void framesPastQtReachTheWindowAndQtCatchesUp();
    void framesGoThroughQtWhereTheyCostLess();
    void sharedFramesAreNotPaintedWhileRead_data();
    void sharedFramesAreNotPaintedWhileRead();
    void frameSizeLimitsOnlyTheSocket_data();
    void frameSizeLimitsOnlyTheSocket();
    void noSharedMemoryWithoutAServer();
};

void TestFloatingPanel::factoryPanelIsFloatingAndNonActivating() {
    std::unique_ptr<FloatingPanel> panel(makeFloatingPanel(QSize(540, 720)));
    QCOMPARE(panel->geometry(), QRect(0, 0, 540, 720));
    QCOMPARE(panel->level(), WindowLevel::floating);
    const Qt::WindowFlags f = panel->windowFlags();
    QVERIFY(f.testFlag(Qt::FramelessWindowHint));
    QVERIFY(f.testFlag(Qt::WindowStaysOnTopHint));
    // This flag tells the window system not to give the window focus; WA_ShowWithoutActivating
    // below separately keeps show() from activating it.
    QVERIFY(f.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(f.testFlag(Qt::NoDropShadowWindowHint));
    // Window types share bits, and Qt::SplashScreen contains those of Qt::Tool, so testFlag would
    // accept the wrong type. The mask compares the type as a whole.
    QCOMPARE(f & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(panel->background().alpha(), 0);
    QVERIFY(!panel->activates());
    QVERIFY(WindowLevel::devaContent > WindowLevel::floating);
}

void TestFloatingPanel::keyPanelActivates() {
    KeyPanel panel(QSize(200, 100));
    QVERIFY(panel.activates());
    QVERIFY(!panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(!panel.testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
}

void TestFloatingPanel::normalLevelDropsStayOnTop() {
    std::unique_ptr<FloatingPanel> panel(makeFloatingPanel(QSize(50, 50)));
    panel->orderFront();
    panel->setLevel(WindowLevel::normal);
    QVERIFY(!panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // QWidget::setWindowFlags hides a shown widget, so visibility is checked after each change of
    // level.
    QVERIFY(panel->isVisible());
    panel->setLevel(WindowLevel::devaContent);
    QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->level(), WindowLevel::devaContent);
}

void TestFloatingPanel::closingKeepsThePanel() {
    // QPointer turns null when the panel is destroyed, which makes a deletion on close visible to
    // the check below.
    QPointer<FloatingPanel> panel = makeFloatingPanel(QSize(50, 50));
    panel->orderFront();
    panel->close();
    // A widget that deletes itself on close does so through a posted event; delivering such events
    // here keeps the check from passing merely because the deletion is still pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    delete panel;
}

void TestFloatingPanel::hostKeepsPanelSize() {
    std::unique_ptr<FloatingPanel> panel(makeFloatingPanel(QSize(300, 200)));
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    auto* big = new QLabel(QStringLiteral("x"));
    layout->addWidget(big);
    auto* host = new FirstClickHostingView(root);
    panel->setContentView(host);
    panel->orderFront();
    QCOMPARE(host->geometry(), QRect(0, 0, 300, 200));
    QCOMPARE(root->geometry(), QRect(0, 0, 300, 200));

    // The content now asks for at least 700 by 600 inside a panel of 300 by 200. Layout requests
    // are posted, so the events must run before the size says anything.
    big->setMinimumSize(700, 600);
    layout->addWidget(new QLabel(QStringLiteral("more")));
    QCoreApplication::processEvents();
    QCOMPARE(panel->size(), QSize(300, 200));

    // Sizes flow one way: content cannot stretch the panel, but resizing the panel resizes the
    // host with it.
    panel->resize(400, 250);
    QCOMPARE(host->size(), QSize(400, 250));
}

// Each tree is built under the content view; the expected input has the
// object name "target", or none is expected.
using Builder = void (*)(QWidget*);
// Lets QTest store the function pointer in a test data column and QFETCH read it back.
Q_DECLARE_METATYPE(Builder)

void TestFloatingPanel::focusFirstTextInput_data() {
    QTest::addColumn<Builder>("build");
    // The explicit conversion turns the captureless lambda into the plain function pointer that
    // the column holds; a lambda has a type of its own and would not match.
    QTest::newRow("label and read-only field skipped, deeper text view found") << Builder([](QWidget* root) {
        auto* l = new QVBoxLayout(root);
        l->addWidget(new QLabel(QStringLiteral("Tytuł")));
        auto* ro = new QLineEdit;
        ro->setReadOnly(true);
        l->addWidget(ro);
        auto* box = new QWidget;
        auto* inner = new QVBoxLayout(box);
        auto* deeper = new QWidget;
        // The text view is a child of its parent widget but sits in no layout, so the search has
        // to walk child widgets rather than layout items.
        auto* text = new QTextEdit(deeper);
        text->setObjectName(QStringLiteral("target"));
        inner->addWidget(deeper);
        l->addWidget(box);
    });
    QTest::newRow("pre-order: nested input of an earlier sibling wins") << Builder([](QWidget* root) {
        auto* l = new QVBoxLayout(root);
        auto* first = new QWidget;
        // This field lies two levels below the first sibling, while the other one is a direct
        // child of the root. A breadth-first search would pick the wrong one.
        auto* nested = new QLineEdit(new QWidget(first));
        nested->setObjectName(QStringLiteral("target"));
        l->addWidget(first);
        l->addWidget(new QLineEdit);
    });
    QTest::newRow("read-only text views skipped, their children searched") << Builder([](QWidget* root) {
        auto* l = new QVBoxLayout(root);
        auto* ro = new QPlainTextEdit;
        ro->setReadOnly(true);
        l->addWidget(ro);
        auto* label = new QLabel;
        // The field is a child of the label, so a widget that is no input itself must still be
        // searched.
        auto* inside = new QLineEdit(label);
        inside->setObjectName(QStringLiteral("target"));
        l->addWidget(label);
    });
    QTest::newRow("child windows are not content") << Builder([](QWidget* root) {
        auto* l = new QVBoxLayout(root);
        // Qt::Window makes this a window of its own although root is its parent. It is created
        // before the field, so a search that entered it would find its input first.
        auto* other = new QWidget(root, Qt::Window);
        new QLineEdit(other);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("target"));
        l->addWidget(field);
    });
}

void TestFloatingPanel::focusFirstTextInput() {
    QFETCH(Builder, build);
    KeyPanel panel(QSize(300, 300));
    auto* root = new QWidget;
    build(root);
    panel.setContentView(new FirstClickHostingView(root));
    panel.show();
    auto* target = root->findChild<QWidget*>(QStringLiteral("target"));
    QVERIFY(target);
    // The search is checked by itself before focus is moved, so a failure shows which of the two
    // steps went wrong.
    QCOMPARE(KeyPanel::firstTextInput(panel.contentView()), target);
    panel.focusFirstTextInput();
    // QWidget::focusWidget reports the child last given focus within the window, so the check does
    // not depend on the window being active.
    QCOMPARE(panel.focusWidget(), target);
}

void TestFloatingPanel::focusWithoutInputLeavesFocusAlone() {
    KeyPanel panel(QSize(300, 300));
    panel.focusFirstTextInput(); // no content view: nothing to do

    auto* root = new QWidget;
    auto* l = new QVBoxLayout(root);
    l->addWidget(new QLabel(QStringLiteral("tylko etykieta")));
    auto* ro = new QLineEdit;
    ro->setReadOnly(true);
    l->addWidget(ro);
    auto* button = new QPushButton(QStringLiteral("OK"));
    l->addWidget(button);
    panel.setContentView(root);
    panel.show();
    // The button holds focus beforehand, so both clearing the focus and moving it to the read-only
    // field would be noticed.
    button->setFocus();
    QCOMPARE(panel.focusWidget(), button);
    panel.focusFirstTextInput();
    QCOMPARE(panel.focusWidget(), button);
}

void TestFloatingPanel::levelOrderKeepsLevelsAndSides() {
    std::unique_ptr<FloatingPanel> whatsUp(makeFloatingPanel(QSize(540, 720)));
    std::unique_ptr<FloatingPanel> companion(makeFloatingPanel(QSize(182, 238)));
    std::unique_ptr<FloatingPanel> form(makeFloatingPanel(QSize(50, 50)));
    std::unique_ptr<FloatingPanel> backdrop(makeFloatingPanel(QSize(556, 736)));
    KeyPanel chat(QSize(508, 688));
    whatsUp->setLevel(WindowLevel::devaContent);
    chat.setLevel(WindowLevel::devaContent);
    // Declared after the panels and so destroyed before them, while the parents they were given
    // still exist.
    ChildWindows companionChildren(companion.get());
    ChildWindows chatChildren(&chat);

    // Ordered front in an order that a plain "last one on top" would get
    // wrong: the form before its parent, the backdrop after the companion.
    whatsUp->orderFront();
    form->orderFront();
    companionChildren.add(form.get());
    companion->orderFront();
    backdrop->orderFront();
    chat.orderFront();
    chatChildren.add(backdrop.get(), ChildWindows::Side::below);
    // The order runs from bottom to top. Floating panels come first: the form stands directly over
    // its parent although it was ordered front earlier, and the backdrop follows. It is attached
    // below the chat but sorted among the floating panels, so it is under whatsUp as well.
    const std::vector<FloatingPanel*> expected{companion.get(), form.get(), backdrop.get(), whatsUp.get(),
                                               &chat};
    QVERIFY(FloatingPanel::levelOrder() == expected);

    // Ordering the companion front again lifts it over the backdrop of its
    // level, with its button, and still under the deva panels.
    companion->orderFront();
    const std::vector<FloatingPanel*> companionLast{backdrop.get(), companion.get(), form.get(),
                                                    whatsUp.get(), &chat};
    QVERIFY(FloatingPanel::levelOrder() == companionLast);
    whatsUp->orderFront();
    // Only the two panels of the higher level change places; the order of the floating ones stays
    // as the previous step left it.
    const std::vector<FloatingPanel*> whatsUpLast{backdrop.get(), companion.get(), form.get(), &chat,
                                                  whatsUp.get()};
    QVERIFY(FloatingPanel::levelOrder() == whatsUpLast);
    // Hidden panels are out of the order; a child of a hidden parent stands
    // by its own place.
    chat.hide();
    // Raised by its own place now, the backdrop moves from under the companion to over the form,
    // yet stays under whatsUp, whose level is higher.
    backdrop->orderFront();
    const std::vector<FloatingPanel*> chatHidden{companion.get(), form.get(), backdrop.get(), whatsUp.get()};
    QVERIFY(FloatingPanel::levelOrder() == chatHidden);
}

void TestFloatingPanel::childrenFollowTheirParentsLevel() {
    std::unique_ptr<FloatingPanel> companion(makeFloatingPanel(QSize(182, 238)));
    std::unique_ptr<FloatingPanel> form(makeFloatingPanel(QSize(50, 50)));
    std::unique_ptr<FloatingPanel> light(makeFloatingPanel(QSize(214, 34)));
    ChildWindows children(companion.get());
    companion->orderFront();
    children.add(form.get());
    form->orderFront();
    // Only the parent is told. The child has to take over the level and the matching window flag,
    // and still be visible after that change.
    companion->setLevel(WindowLevel::normal);
    QCOMPARE(form->level(), WindowLevel::normal);
    QVERIFY(!form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(form->isVisible());
    // A child added later takes the level its parent has then.
    children.add(light.get());
    QCOMPARE(light->level(), WindowLevel::normal);
    companion->setLevel(WindowLevel::floating);
    QCOMPARE(form->level(), WindowLevel::floating);
    QCOMPARE(light->level(), WindowLevel::floating);
    QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Removed, a child keeps its own level from then on.
    children.remove(light.get());
    companion->setLevel(WindowLevel::normal);
    QCOMPARE(light->level(), WindowLevel::floating);
}

void TestFloatingPanel::paintedCellsFollowThePainting() {
    QImage image(18, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QVERIFY(paintedCells(image, 4).empty());
    {
        // The block ends the painter before the image is read.
        QPainter p(&image);
        p.fillRect(QRect(0, 0, 6, 2), Qt::black);           // cells 0 and 1 of the first band
        p.fillRect(QRect(12, 0, 2, 2), QColor(0, 0, 0, 3)); // a faint pixel still catches
        p.fillRect(QRect(16, 8, 2, 4), Qt::red);            // the last, narrower cell
    }
    // Touched cells are reported whole and neighbours in a band are joined: pixels 0 to 5 touch
    // cells 0 and 1, which gives one rectangle 8 wide. The image is 18 wide, so its last column
    // holds just pixels 16 and 17 and the cell is cut to 2.
    const std::vector<QRect> expected{QRect(0, 0, 8, 4), QRect(12, 0, 4, 4), QRect(16, 8, 2, 4)};
    QCOMPARE(paintedCells(image, 4), expected);
    // An image with no alpha is painted everywhere.
    QImage opaque(8, 4, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QCOMPARE(paintedCells(opaque, 4), std::vector<QRect>{opaque.rect()});
}

void TestFloatingPanel::cellGridLooksAgainOnlyWhereRepainted() {
    QImage image(30, 22, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of the statement, so the grid reads a finished
    // image.
    QPainter(&image).fillRect(QRect(2, 2, 9, 9), Qt::black);
    PaintedCellGrid grid;
    QVERIFY(grid.update(image, 4, QRect(5, 5, 1, 1))); // a new grid looks at everything
    QCOMPARE(grid.rects(), paintedCells(image, 4));
    // The result tells whether the cells changed, not whether anything was looked at: the whole
    // image is examined again and the answer is still false.
    QVERIFY(!grid.update(image, 4, image.rect()));

    // The shape moves right: the frame repaints what it left and what it covers,
    // cut across cells on purpose.
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRect(13, 9, 10, 12), Qt::black);
    // The old square covers 2 to 10 both ways, the new shape columns 13 to 22 and rows 9 to 20.
    // Together they span columns 2 to 22 and rows 2 to 20. None of these edges falls on a cell
    // border, so cells that are only partly inside the area must come out right too.
    QVERIFY(grid.update(image, 4, QRect(2, 2, 21, 19)));
    QCOMPARE(grid.rects(), paintedCells(image, 4));
    // Nothing repainted, nothing changes; a repaint that left the cells as they were says so.
    QVERIFY(!grid.update(image, 4, QRect()));
    QVERIFY(!grid.update(image, 4, QRect(13, 9, 3, 3)));
    // Paint outside the repainted area is not looked at.
    QPainter(&image).fillRect(QRect(0, 0, 2, 2), Qt::black);
    // The area covers the last three cells of the top band, while the new paint is in the first.
    // From here the grid differs from the image, which is why a caller has to pass the whole area
    // it repainted.
    QVERIFY(!grid.update(image, 4, QRect(20, 0, 10, 4)));
    // Another size starts over.
    QImage bigger(40, 22, QImage::Format_ARGB32_Premultiplied);
    bigger.fill(Qt::transparent);
    // The repainted area is empty, but the width went from 30 to 40, so the old cells are dropped.
    // The new image is transparent and leaves none, which counts as a change.
    QVERIFY(grid.update(bigger, 4, QRect()));
    QVERIFY(grid.rects().empty());
}

void TestFloatingPanel::backgroundOnScreenAndInPictures() {
    FloatingPanel panel(QSize(40, 30));
    const QColor catches(10, 20, 30, 4);
    panel.setBackground(catches);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCoreApplication::processEvents();
    // On screen the frame holds the colour itself.
    auto* device = panel.backingStore()->paintDevice();
    // The cast below is valid only if the backing store paints into a QImage.
    QCOMPARE(device->devType(), int(QInternal::Image));
    const QImage& frame = *static_cast<QImage*>(device);
    // Premultiplying by alpha 4 rounds each colour away: 30 * 4 / 255 is about 0.47 and becomes 0.
    // The expected pixel is therefore black with alpha 4.
    const QRgb expected = qPremultiply(catches.rgba());
    const QPoint at = QPoint(20, 15) * frame.devicePixelRatio();
    // Read from the scan line because QImage::pixel would undo the premultiplication. The scan
    // line counts device pixels, hence the scaling of the point above.
    QCOMPARE(reinterpret_cast<const QRgb*>(frame.constScanLine(at.y()))[at.x()], expected);
    // Drawn into a picture it is blended over what the picture holds.
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    panel.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // Alpha 4 over white leaves red at about 251 and the pixel opaque. Had the colour replaced the
    // white instead, alpha would be 4.
    QVERIFY(qRed(picture.pixel(20, 15)) > 240 && qAlpha(picture.pixel(20, 15)) == 255);
}

namespace {

// What the window shows: a fresh picture of the panel at first, then every
// image put into it.
struct FakeWindow {
    // Puts change only their own rectangle here, so a test must store a whole picture of the panel
    // before it compares.
    QImage shown;
    std::vector<QRect> rects;
    // The first function answers whether a window takes images, the second puts one. There is no
    // third, so the image counts as copied once the put returns. The put captures this, so the
    // sink must be reset before the fake goes.
    FloatingPanel::FrameSink sink(bool takes) {
        return {[takes](WId) { return takes; },
                [this](WId, const QImage& image, const QRect& rect) {
                    rects.push_back(rect);
                    QPainter p(&shown);
                    // Source mode replaces pixels, transparent ones included. The default mode
                    // would blend, and the disc would stay visible where it had been.
                    p.setCompositionMode(QPainter::CompositionMode_Source);
                    p.drawImage(rect.topLeft(), image, rect);
                }};
    }
};

// A window whose server reads the frame's memory only later, as shared
// memory is read: when the panel says it must, or when the test lets it.
// What it reads must still be what was there when it was put.
struct LazyWindow {
    // One put that is not read yet: memory points at the panel's live frame, while atPut is a copy
    // made at the time. A difference between them means the panel painted over pixels still
    // waiting to be read.
    struct Put {
        const QImage* memory;
        QRect rect;
        QImage atPut;
    };
    QImage shown;
    std::vector<Put> unread;
    std::vector<QRect> rects;
    // Counts puts whose pixels had changed by the time they were read. It grows only inside
    // read(), so a zero says nothing about puts still waiting.
    int torn = 0;
    void read() {
        QPainter p(&shown);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const Put& put : unread) {
            if (put.memory->copy(put.rect) != put.atPut)
                ++torn;
            p.drawImage(put.rect.topLeft(), *put.memory, put.rect);
        }
        unread.clear();
    }
    // The third function is what marks this sink as shared memory: the panel calls it when it
    // needs the pending reads finished before it can paint again.
    FloatingPanel::FrameSink sink() {
        return {[](WId) { return true; },
                [this](WId, const QImage& image, const QRect& rect) {
                    rects.push_back(rect);
                    // Keeps the address and not a copy of the image, so that read() sees whatever
                    // the panel has painted since. The pending puts must therefore be read while
                    // the frame exists.
                    unread.push_back({&image, rect, image.copy(rect)});
                },
                [this] { read(); }};
    }
};

} // namespace

void TestFloatingPanel::framesPastQtReachTheWindowAndQtCatchesUp() {
    FakeWindow window;
    FloatingPanel::setFrameSink(window.sink(true));
    {
        FloatingPanel panel(QSize(90, 70));
        MovingDisc* disc = showDisc(panel);
        QVERIFY(disc);
        window.shown = freshPicture(panel);
        disc->paintedByQt = QRegion();
        QRegion boxes;
        for (int i = 0; i < 12; ++i) {
            // Collects the disc's box before and after each step, which together is everything Qt
            // has missed by the end of the loop.
            boxes += disc->box();
            disc->step();
            boxes += disc->box();
            // The window shows the new frame at once, exactly as a fresh picture of the panel.
            QCOMPARE(window.shown, freshPicture(panel));
        }
        // Gives Qt the chance to deliver any repaint it has queued; without this, the check that
        // it painted nothing would prove little.
        QCoreApplication::processEvents();
        QCOMPARE(window.rects.size(), std::size_t(12));
        QVERIFY(disc->paintedByQt.isEmpty());
        // The first frame sends the whole panel, later ones only the disc's
        // two boxes, out to whole cells of the click grid.
        const qreal dpr = panel.devicePixelRatioF();
        QCOMPARE(window.rects.front(), QRect(QPoint(), panel.size() * dpr));
        for (std::size_t i = 1; i < window.rects.size(); ++i) {
            const QRect& r = window.rects[i];
            QVERIFY2(r.width() <= 24 * dpr && r.height() <= 20 * dpr, qPrintable(QString::number(i)));
            QCOMPARE(r.x() % FloatingPanel::inputCell, 0);
            QCOMPARE(r.y() % FloatingPanel::inputCell, 0);
        }

        // When Qt paints anything again, it paints what it missed too.
        panel.update(QRect(0, 60, 4, 4));
        QCoreApplication::processEvents();
        QCOMPARE(disc->paintedByQt.intersected(boxes), boxes);

        // Shown again after more frames, Qt paints them before it shows its copy.
        disc->paintedByQt = QRegion();
        boxes = disc->box();
        // This frame again goes past Qt, so Qt's own copy is out of date when the panel is hidden.
        disc->step();
        boxes += disc->box();
        panel.hide();
        QCoreApplication::processEvents();
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCoreApplication::processEvents();
        QCOMPARE(disc->paintedByQt.intersected(boxes), boxes);
    }
    FloatingPanel::setFrameSink(std::nullopt);
}

void TestFloatingPanel::framesGoThroughQtWhereTheyCostLess() {
    FakeWindow window;
    FloatingPanel::setFrameSink(window.sink(false));
    {
        FloatingPanel panel(QSize(90, 70));
        auto* disc = new MovingDisc;
        panel.setContentView(disc);
        // Not shown yet: nothing to paint, nothing sent.
        disc->step();
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCoreApplication::processEvents();
        // A widget in a plain window is repainted by Qt too.
        QWidget plain;
        // This window is no FloatingPanel, so the disc in it has no direct way to the screen and
        // depends on an ordinary update.
        plain.resize(60, 40);
        auto* other = new MovingDisc(&plain);
        other->resize(60, 40);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        for (MovingDisc* d : {disc, other}) {
            d->paintedByQt = QRegion();
            const QRect before = d->box();
            d->step();
            QCoreApplication::processEvents();
            // The | of two QRects is their bounding rectangle, so the space between the old and
            // new box has to be repainted as well.
            QCOMPARE(d->paintedByQt.intersected(before | d->box()), QRegion(before | d->box()));
        }
        QVERIFY(window.rects.empty());
    }
    // A window that takes images still gets a large frame through Qt.
    FloatingPanel::setFrameSink(window.sink(true));
    {
        FloatingPanel panel(QSize(300, 240));
        MovingDisc* disc = showDisc(panel);
        QVERIFY(disc);
        disc->step();
        QCOMPARE(window.rects.size(), std::size_t(0)); // the first frame would send all of it
        disc->paintedByQt = QRegion();
        // Asks for the whole disc widget, which is again too much to send, so Qt paints it and
        // nothing reaches the sink.
        FloatingPanel::updateFrame(disc, disc->rect());
        QCoreApplication::processEvents();
        QCOMPARE(window.rects.size(), std::size_t(0));
        QCOMPARE(disc->paintedByQt, QRegion(disc->rect()));
        // With the window brought up to date by Qt, this frame needs only the small area around
        // the disc and is sent during the step itself, before events run.
        disc->step();
        QCOMPARE(window.rects.size(), std::size_t(1));
    }
    FloatingPanel::setFrameSink(std::nullopt);
}

void TestFloatingPanel::sharedFramesAreNotPaintedWhileRead_data() {
    QTest::addColumn<int>("readsEvery");
    // With 0 the test never reads during the loop, so the reads happen only when the panel calls
    // the sink's third function.
    QTest::newRow("server reads only when asked") << 0;
    QTest::newRow("server reads every other frame by itself") << 2;
    QTest::newRow("server reads every frame by itself") << 1;
}

void TestFloatingPanel::sharedFramesAreNotPaintedWhileRead() {
    QFETCH(int, readsEvery);
    LazyWindow window;
    FloatingPanel::setFrameSink(window.sink());
    {
        FloatingPanel panel(QSize(90, 70));
        MovingDisc* disc = showDisc(panel);
        QVERIFY(disc);
        window.shown = freshPicture(panel);
        for (int i = 1; i <= 12; ++i) {
            disc->step();
            // The put of this step is still waiting, which shows that the panel does not wait for
            // the read right after sending. It has to do so before it paints over those pixels.
            QVERIFY(!window.unread.empty());
            if (readsEvery && i % readsEvery == 0)
                window.read();
            QCOMPARE(window.torn, 0);
        }
        // Fetches what is still waiting, so that the last frames are checked for tearing and the
        // window is complete before it is compared.
        window.read();
        QCOMPARE(window.torn, 0);
        QCOMPARE(window.shown, freshPicture(panel));
        QCOMPARE(window.rects.size(), std::size_t(12));
    }
    FloatingPanel::setFrameSink(std::nullopt);
}

void TestFloatingPanel::frameSizeLimitsOnlyTheSocket_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("shared");
    // The expected outcome: true when the frame reaches the sink, false when Qt paints it. The two
    // 300 by 240 rows differ only in shared, so size alone does not decide.
    QTest::addColumn<bool>("direct");
    QTest::newRow("small frame through the socket") << QSize(90, 70) << false << true;
    QTest::newRow("large frame, no shared memory: through Qt") << QSize(300, 240) << false << false;
    QTest::newRow("large frame in shared memory") << QSize(300, 240) << true << true;
    QTest::newRow("wave-sized frame in shared memory") << QSize(540, 720) << true << true;
}

void TestFloatingPanel::frameSizeLimitsOnlyTheSocket() {
    QFETCH(QSize, size);
    QFETCH(bool, shared);
    QFETCH(bool, direct);
    FakeWindow socket;
    LazyWindow memory;
    FloatingPanel::setFrameSink(shared ? memory.sink() : socket.sink(true));
    {
        FloatingPanel panel(size);
        MovingDisc* disc = showDisc(panel);
        QVERIFY(disc);
        socket.shown = memory.shown = freshPicture(panel);
        disc->paintedByQt = QRegion();
        // The first frame sends all of the panel.
        disc->step();
        QCoreApplication::processEvents();
        const std::vector<QRect>& sent = shared ? memory.rects : socket.rects;
        QCOMPARE(sent.size(), std::size_t(direct ? 1 : 0));
        // Each frame takes exactly one of the two ways: sent directly, Qt paints nothing; not
        // sent, Qt has painted something.
        QCOMPARE(disc->paintedByQt.isEmpty(), direct);
        if (direct)
            QCOMPARE(sent.front(), QRect(QPoint(), size * panel.devicePixelRatioF()));
        // Runs inside the block because the waiting put points at the panel's frame. In the socket
        // rows nothing is waiting and the torn count stays 0.
        memory.read();
        QCOMPARE(memory.torn, 0);
    }
    FloatingPanel::setFrameSink(std::nullopt);
}

void TestFloatingPanel::noSharedMemoryWithoutAServer() {
    // Here Qt runs without an X server: frames keep to memory of their own.
    QVERIFY(!X11Desktop::SharedFrame::create(QSize(64, 64)));
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestFloatingPanel)
#include "tst_floatingpanel.moc"
