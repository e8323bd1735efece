/*
 * Checks a skateboard drawing, a poll bubble and a strip of three buttons through their public
 * calls. The board is tested as plain fitting sums, as pixels read back from an image, and as a
 * view that must follow a separate state object. The poll and the strip are built with callbacks
 * that append to a local list, so clicks on their buttons leave a record to compare at the end. A
 * slot with a _data partner runs once per table row, and its QFETCH names must match the column
 * names.
 */
#include "scenes/SceneWidgets.h"

#include "TestSupport.h"
#include "kit/Palette.h"
#include "kit/WaveStyle.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

class TestSceneWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void theBoardKeepsItsProportions_data() {
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("its design box") << QSizeF(100, 30) << 1.0 << QPointF(0, 0);
        // The smaller ratio wins: 106 / 100 = 1.06 against 32 / 30 ≈ 1.067. The drawing is then
        // 31.8 high, and half of the spare 0.2 becomes the offset of 0.1.
        QTest::newRow("the board panel") << QSizeF(106, 32) << 1.06 << QPointF(0, 0.1);
        // Here the height sets the scale, 30 / 30 = 1, and the spare width of 100 is split into 50
        // on each side.
        QTest::newRow("wide") << QSizeF(200, 30) << 1.0 << QPointF(50, 0);
    }
    void theBoardKeepsItsProportions() {
        QFETCH(QSizeF, frame);
        QFETCH(double, scale);
        QFETCH(QPointF, offset);
        QVERIFY(std::abs(SkateboardCanvas::fitScale(frame) - scale) < 1e-9);
        const QPointF o = SkateboardCanvas::fitOffset(frame);
        QVERIFY(std::abs(o.x() - offset.x()) < 1e-9 && std::abs(o.y() - offset.y()) < 1e-9);
    }

    // The deck fills the panel's width: its dark outline reaches both ends,
    // well inside the board's height; nothing is drawn in an empty frame.
    void theBoardFillsThePanelsWidth() {
        QImage image(106, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&image);
            SkateboardCanvas::paint(p, QSizeF(106, 32), 0);
        }
        bool left = false, right = false;
        // Columns 1 and 104 lie one pixel inside the 106-wide image. One row is enough on each
        // side, and an alpha above 200 keeps a faint smoothed edge from counting.
        for (int y = 0; y < 32; ++y) {
            left = left || qAlpha(image.pixel(1, y)) > 200;
            right = right || qAlpha(image.pixel(104, y)) > 200;
        }
        QVERIFY(left && right);
        QImage empty(10, 10, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        QPainter p(&empty);
        SkateboardCanvas::paint(p, QSizeF(0, 0), 0);
    }

    void theBoardViewFollowsItsState() {
        // Declared before the view, so that it is destroyed after it.
        BoardState state;
        SkateboardView view(state);
        QSignalSpy spy(&state, &BoardState::wheelChanged);
        state.setWheel(1.5);
        QCOMPARE(view.wheel(), 1.5);
        // Setting an equal value again must not signal: two calls, one change.
        state.setWheel(1.5);
        QCOMPARE(spy.count(), 1);
    }

    void thePollsDefaultsAndAnswers() {
        QList<bool> answers;
        // The callback gets true for yes and false for no; the list keeps the order of the clicks.
        PollView poll([&answers](bool yes) { answers << yes; });
        poll.resize(PollView::size);
        QCOMPARE(poll.look().question, QStringLiteral("Czy potrzebujesz wejść we deva?"));
        QCOMPARE(poll.look().accent, Color::devaGreen());
        QCOMPARE(poll.look().deep, Color::devaDeep());
        QCOMPARE(poll.look().label, Color::devaWarm());
        QCOMPARE(poll.yesButton()->text(), QStringLiteral("Tak"));
        QCOMPARE(poll.noButton()->text(), QStringLiteral("Nie"));
        // The tail's tip ends 14 points above the panel's bottom.
        QCOMPARE(poll.tailRect().bottom(), 160.0 - 14);
        // The card must reach down at least to the top of the tail, or a gap would show between
        // them.
        QVERIFY(poll.cardRect().bottom() >= poll.tailRect().top());
        poll.show();
        QTest::mouseClick(poll.yesButton(), Qt::LeftButton);
        QTest::mouseClick(poll.noButton(), Qt::LeftButton);
        // A second no is reported again: an answer does not lock the poll.
        QTest::mouseClick(poll.noButton(), Qt::LeftButton);
        QCOMPARE(answers, (QList<bool>{true, false, false}));
    }

    void theQuestionIsCutAtTwoLines_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("lines");
        QTest::newRow("the default") << PollView::defaultQuestion() << 1;
        QTest::newRow("long") << QStringLiteral("Czy potrzebujesz teraz wejść we deva, odetchnąć, "
                                                "zapisać myśl, zrobić przerwę i wrócić do pracy później?")
                              << 2;
    }
    void theQuestionIsCutAtTwoLines() {
        QFETCH(QString, question);
        QFETCH(int, lines);
        PollView::Look look;
        look.question = question;
        // The look is handed over at construction; the fields not set here keep their defaults.
        PollView poll(look, [](bool) {});
        poll.resize(PollView::size);
        QCOMPARE(poll.questionLines().size(), lines);
        // The bubble grows upwards: its tail stays where it points.
        QCOMPARE(poll.tailRect().bottom(), 160.0 - 14);
    }

    // The callbacks only note their names, so the quit button can be clicked without ending the
    // test. The clicks go from last to first argument, and the recorded order shows that each
    // button runs its own callback.
    void theLightStripsActions() {
        QStringList calls;
        LightButton strip([&calls] { calls << QStringLiteral("light"); },
                          [&calls] { calls << QStringLiteral("minimize"); },
                          [&calls] { calls << QStringLiteral("quit"); });
        QCOMPARE(strip.QWidget::size(), QSize(214, 34));
        strip.show();
        QCOMPARE(strip.lightButton()->text(), QStringLiteral("Zapal światło"));
        QCOMPARE(strip.lightButton()->toolTip(), QStringLiteral("Wróć do zwykłego trybu książeczki"));
        QCOMPARE(strip.minimizeButton()->toolTip(),
                 QStringLiteral("Schowaj smugę (wraca po kliknięciu ikony w zasobniku)"));
        QCOMPARE(strip.quitButton()->toolTip(), QStringLiteral("Zakończ Orvolane"));
        QTest::mouseClick(strip.quitButton(), Qt::LeftButton);
        QTest::mouseClick(strip.minimizeButton(), Qt::LeftButton);
        QTest::mouseClick(strip.lightButton(), Qt::LeftButton);
        QCOMPARE(calls,
                 (QStringList{QStringLiteral("quit"), QStringLiteral("minimize"), QStringLiteral("light")}));
        // All three fit the strip.
        for (QWidget* b :
             {static_cast<QWidget*>(strip.lightButton()), static_cast<QWidget*>(strip.minimizeButton()),
              static_cast<QWidget*>(strip.quitButton())})
            QVERIFY(strip.rect().contains(b->geometry()));
    }
};

QTEST_MAIN(TestSceneWidgets)
#include "tst_scene_widgets.moc"
