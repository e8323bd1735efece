/*
 * Drives the windows through their full-size and normal states and compares the frames with
 * computed rectangles. The script goes from the enlarged what's up panel through writing in the
 * app, writing on paper and reading to the solo clock, and each stage starts from the state the
 * previous one left. Checks gathers the findings without stopping at a failure; they are printed
 * together at the end and decide the exit status.
 */
#include "selftest/AppSelfTests.h"

#include "companion/BookController.h"
#include "kit/WaveBlocks.h"
#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingModel.h"
#include "scenes/OpeningDirector.h"
#include "scenes/WaveBackdrop.h"
#include "selftest/DetailText.h"
#include "selftest/Shot.h"
#include "shell/AppDelegate.h"
#include "solo/SoloClockView.h"
#include "solo/SoloSetupView.h"
#include "solo/SoloTimerModel.h"
#include "writing/WritingModel.h"

#include <QWidget>
#include <cmath>

namespace {

// Frames within a point of each other are the same.
bool same(const QRectF& a, const QRectF& b) {
    // A difference of exactly 1 passes and 1.5 does not; each of the four values is compared on
    // its own.
    return std::abs(a.x() - b.x()) < 1.01 && std::abs(a.y() - b.y()) < 1.01 &&
           std::abs(a.width() - b.width()) < 1.01 && std::abs(a.height() - b.height()) < 1.01;
}

// One failed check keeps ok false for good, while later checks still add their lines.
struct Checks {
    QStringList lines;
    bool ok = true;
    void check(const QString& name, bool passed, const QString& detail) {
        lines << (passed ? QStringLiteral("OK   ") : QStringLiteral("FAIL ")) + name + QStringLiteral(" — ") +
                     detail;
        ok = ok && passed;
    }
};

// The folder is held by value so that it stays valid across the suspensions; app is a reference
// and must outlive the script.
Script<void> expandScript(AppDelegate& app, QString folder) {
    Checks checks;
    Clock& clock = app.clock();
    ScreenSpace& screens = app.screens();
    const QRectF visible = screens.mainOrFirst().value_or(ScreenSpace::Screen{}).visibleFrame;
    // 8 in from each edge: a visible frame of 1512 × 920 gives 1496 × 904.
    const QRectF full = visible.adjusted(8, 8, -8, -8);
    const QRectF normal(visible.center().x() - 270, visible.center().y() - 360, 540, 720);
    FloatingPanel* whatsUp = app.whatsUpPanel();
    FloatingPanel* profile = app.profilePanel();
    WritingModel& writing = app.writing();
    const auto expanded = [] { return WaveWindow::shared().expanded(); };
    // Sets the by-writing mark only when this call does the enlarging, so restoreAfterWriting()
    // leaves a window alone that was already large before.
    const auto enlargeForWriting = [&app, expanded] {
        if (!expanded()) {
            app.setExpanded(true);
            app.setExpandedByWriting(true);
        }
    };
    const auto restoreAfterWriting = [&app] {
        if (app.expandedByWriting()) {
            app.setExpandedByWriting(false);
            app.setExpanded(false);
        }
    };

    app.setWaveRect(normal);
    app.opening()->showWave(normal);
    app.showWhatsUp();

    co_await wait(clock, 1.0);
    // The frames are compared straight after the toggle, with no wait, so the new size has to be
    // in place when the call returns.
    WaveWindow::shared().toggle();
    checks.check(QStringLiteral("powiększenie: ekran"), same(screens.frameOf(whatsUp), full),
                 DetailText::rect(screens.frameOf(whatsUp)));
    checks.check(QStringLiteral("powiększenie: fala"),
                 same(app.waveRect(), full) && app.opening()->morph()->isVisible(),
                 DetailText::rect(app.waveRect()));

    co_await wait(clock, 0.6);
    shot(whatsUp, QStringLiteral("whatsup-full"), folder);
    WaveWindow::shared().toggle();
    checks.check(QStringLiteral("przywrócenie"), same(screens.frameOf(whatsUp), normal) && !expanded(),
                 DetailText::rect(screens.frameOf(whatsUp)));
    whatsUp->hide();
    app.showWritingSetup();
    writing.setPlace(WritingPlace::app);
    writing.setGoal(WritingGoal::time);
    writing.start();
    enlargeForWriting();
    app.presentWritingSession();
    checks.check(QStringLiteral("pisanie na cały ekran"), expanded() && same(screens.frameOf(profile), full),
                 DetailText::rect(screens.frameOf(profile)));
    writing.setText(QStringLiteral("Test pisania na całym ekranie — myśli płyną, ręka nie staje."));

    co_await wait(clock, 0.8);
    shot(profile, QStringLiteral("writing-full"), folder);
    writing.cancel();
    restoreAfterWriting();
    checks.check(QStringLiteral("po pisaniu: poprzedni rozmiar"), !expanded() && same(app.waveRect(), normal),
                 DetailText::rect(app.waveRect()));
    writing.setPlace(WritingPlace::paper);
    writing.start();
    enlargeForWriting();
    app.presentWritingSession();
    checks.check(QStringLiteral("pisanie na kartce na cały ekran"),
                 expanded() && same(screens.frameOf(profile), full),
                 DetailText::rect(screens.frameOf(profile)));
    writing.cancel();
    restoreAfterWriting();
    writing.setPlace(WritingPlace::app);
    app.reading().setBookTitle(QStringLiteral("Test pełnego ekranu"));
    // Unlike the writing stages there is no enlargeForWriting() here: startReading() itself is
    // expected to enlarge the window.
    app.startReading();
    checks.check(QStringLiteral("czytanie na cały ekran"), expanded() && same(screens.frameOf(profile), full),
                 DetailText::rect(screens.frameOf(profile)));
    app.reading().cancel();
    // Starting made the test's book in the user's library; it goes as it came.
    if (const auto& before = app.readingBefore())
        app.readingLog().restoreBook(before->first, before->second);
    restoreAfterWriting();
    app.reading().setBookTitle(QString());
    app.showSoloSetup({});
    // Enlarged first, so that the check below shows startSolo() leaving the enlarged state.
    app.setExpanded(true);
    app.solo().setTask(QStringLiteral("Test zegara w rogu"));
    app.solo().setMinutes(5);
    app.startSolo();
    FloatingPanel* corner = app.soloPanel();
    const QSizeF clockSize = SoloClockView::panelSize;
    // QRectF::bottom() is the larger y. With a visible frame of (0, 25, 1512, 920) and a clock of
    // 200 × 100, the corner frame starts at x = 1512 − 200 − 24 = 1288 and y = 945 − 100 − 24 =
    // 821.
    const QRectF cornerFrame(visible.right() - clockSize.width() - 24,
                             visible.bottom() - clockSize.height() - 24, clockSize.width(),
                             clockSize.height());
    // The clock must stand alone: profile panel, wave and companion have to be hidden, and a
    // missing companion counts as hidden.
    checks.check(QStringLiteral("start własnego zadania: tylko mały zegar w prawym górnym rogu"),
                 !expanded() && corner->isVisible() && same(screens.frameOf(corner), cornerFrame) &&
                     !profile->isVisible() && !app.opening()->morph()->isVisible() &&
                     (!app.book() || !app.book()->panel()->isVisible()),
                 DetailText::rect(screens.frameOf(corner)));

    co_await wait(clock, 0.8);
    shot(corner, QStringLiteral("solo-corner"), folder);
    app.cancelSolo(false);
    // A content view of another type gives null, and the check below then fails instead of
    // dereferencing it.
    const auto* host = qobject_cast<FirstClickHostingView*>(profile->contentView());
    checks.check(QStringLiteral("własne zadanie Wstecz: ustawienia, zwykły rozmiar"),
                 !expanded() && same(app.waveRect(), normal) && host &&
                     qobject_cast<SoloSetupView*>(host->rootView()),
                 DetailText::rect(app.waveRect()));

    AppSelfTest::print(checks.lines.join(QLatin1Char('\n')));
    AppSelfTest::exitProcess(app, checks.ok ? 0 : 1);
}

} // namespace

namespace AppSelfTest {

void expand(AppDelegate& app, const QString& folder) {
    makeFolder(folder);
    run(app, expandScript(app, folder));
}

} // namespace AppSelfTest
