/*
 * Drags the what's up panel with synthetic mouse events and tests that the wave window moves with
 * it. The script places both windows, notes their positions, posts the events, lets the event loop
 * deliver them and compares the displacements; the result becomes the exit status.
 */
#include "selftest/AppSelfTests.h"

#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "scenes/OpeningDirector.h"
#include "scenes/WaveBackdrop.h"
#include "selftest/DetailText.h"
#include "selftest/ScriptInput.h"
#include "shell/AppDelegate.h"

#include <cmath>

namespace {

Script<void> dragScript(AppDelegate& app) {
    // Shared ownership, because the callback stored in the application may outlive this
    // coroutine's frame.
    auto trace = std::make_shared<QString>(QStringLiteral("monitor/hosting log:\n"));
    app.dragTrace = [trace](const QString& line) { *trace += line + QLatin1Char('\n'); };
    const QRectF visible = app.screens().mainOrFirst().value_or(ScreenSpace::Screen{}).visibleFrame;
    const QRectF normal(visible.center().x() - 270, visible.center().y() - 360, 540, 720);
    app.setWaveRect(normal);
    app.opening()->showWave(normal);
    app.showWhatsUp();

    co_await wait(app.clock(), 1.2);
    FloatingPanel* panel = app.whatsUpPanel();
    QWidget* wave = app.opening()->morph();
    // Read after the wait, so movement while the windows open is not counted as drag.
    const double panelStart = app.screens().originOf(panel).x();
    const double waveStart = app.screens().originOf(wave).x();
    // Through the event queue, so that the application's monitors see the drag.
    using ScriptInput::MouseKind;
    ScriptInput::post(MouseKind::down, panel, {270, 660});
    for (int k = 1; k <= 12; ++k)
        ScriptInput::post(MouseKind::dragged, panel, {270.0 + 10 * k, 660});
    ScriptInput::post(MouseKind::up, panel, {390, 660});

    // Posted events are delivered once control returns to the event loop, which this wait allows.
    co_await wait(app.clock(), 1.0);
    const double panelDx = app.screens().originOf(panel).x() - panelStart;
    const double waveDx = app.screens().originOf(wave).x() - waveStart;
    const double rectDx = app.waveRect().x() - (visible.center().x() - 270);
    AppSelfTest::print(*trace + QStringLiteral("panel dx=%1 wave dx=%2 waveRect.x=%3")
                                    .arg(DetailText::number(panelDx), DetailText::number(waveDx),
                                         DetailText::number(rectDx)));
    // The steps take the pointer 120 to the right, from 270 to 390. More than 50 of that must
    // reach the panel and the wave must match it within 1; the waveRect shift is printed but not
    // judged.
    AppSelfTest::exitProcess(app, panelDx > 50 && std::abs(waveDx - panelDx) < 1 ? 0 : 1);
}

} // namespace

namespace AppSelfTest {

void drag(AppDelegate& app) {
    run(app, dragScript(app));
}

} // namespace AppSelfTest
