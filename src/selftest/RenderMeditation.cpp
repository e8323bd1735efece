/*
 * Draws four meditation screens side by side into one PNG and checks the breathing figures on the
 * way. A sample session goes into a fresh temporary log, each model works over the same read-only
 * settings, and each screen is set on a wave tile before the sheet takes it over. The status joins
 * both results: the picture must be rendered and written, and the breathing checks must hold.
 */
#include "selftest/RenderModes.h"
#include "selftest/RenderStep.h"

#include "meditation/BreathPattern.h"
#include "meditation/MeditationLog.h"
#include "meditation/MeditationModel.h"
#include "meditation/MeditationResultView.h"
#include "meditation/MeditationSessionView.h"
#include "meditation/Reflection.h"
#include "meditation/ReflectionView.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <QImage>
#include <cmath>
#include <cstdio>

namespace {

const QString reflectionText = QStringLiteral("Oddech zwolnił. Pojawił się obraz morza i myśl, że jutrzejszy "
                                              "tekst zacznę od jednego zdania.");

// The size is set first because the wave tile centres a screen at the size it already has; at the
// full 540 × 720 the offset is 0.
std::unique_ptr<QWidget> tile(std::unique_ptr<QWidget> screen) {
    screen->resize(Render::tileSize);
    return Render::onWave(std::move(screen));
}

// Locale-free, so a Polish desktop still prints a full stop.
QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// Writes UTF-8 whatever the locale and flushes each line, so it is out before the next step
// starts.
void printLine(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

namespace RenderModes {

int renderMeditation(const QString& path) {
    const QString storeFile = SampleStore::path(QStringLiteral("render-med-"), QStringLiteral(".json"));
    if (storeFile.isEmpty())
        return 1;
    MeditationLog log(storeFile);
    MeditationSession sample;
    sample.date = Clock::current().now().addSecs(-86400);
    sample.seconds = 600;
    sample.planned = 600;
    sample.sound = QStringLiteral("Alfa · 10 Hz");
    sample.breath = BreathPattern::even().name;
    log.add(sample);

    // The models read the user's meditation settings; a read-only copy keeps
    // every change here in memory, so the user's choices stay as they were.
    Defaults settings(Defaults::standard().filePath(), StoreFile::Access::ReadOnly);
    MeditationModel running(nullptr, &settings);

    const BreathPattern& calm = BreathPattern::calm();
    // With phases of 4, 7 and 8 seconds, as the printed name says, 2 falls in the first (0–4), 6
    // in the second (4–11) and 15 halfway through the third (11–19). The labels expected at the
    // end rest on these times.
    const BreathPattern::State at2 = calm.state(2), at6 = calm.state(6), at15 = calm.state(15);
    printLine(QStringLiteral("oddech 4·7·8: t=2 ") + at2.label + QLatin1Char(' ') + fixed(at2.scale, 2) +
              QStringLiteral(" · t=6 ") + at6.label + QStringLiteral(" · t=15 ") + at15.label +
              QLatin1Char(' ') + fixed(at15.scale, 2));

    // The session tiles are drawn only in Render::image, after all phases are set, so each phase
    // needs a model of its own.
    MeditationModel preparing(nullptr, &settings);
    preparing.setPhase(MeditationModel::Phase::prep);
    std::vector<std::unique_ptr<QWidget>> tiles;
    tiles.push_back(tile(std::make_unique<MeditationSessionView>(
        &preparing, [] {}, [] {}, true)));
    running.setPhase(MeditationModel::Phase::running);
    tiles.push_back(tile(std::make_unique<MeditationSessionView>(
        &running, [] {}, [] {}, true)));
    tiles.push_back(tile(std::make_unique<MeditationResultView>(
        &running, &log, [](const std::optional<QString>&, const QString&, const std::optional<QString>&) {},
        [] {}, [] {}, [] {}, [] {}, [] {}, false)));
    ReflectionModel reflection;
    reflection.setText(reflectionText);
    tiles.push_back(tile(std::make_unique<ReflectionHost>(
        &reflection, [] {}, [] {}, [] {}, [] {})));
    // The sheet is declared after the models and the log, so it and its views are destroyed before
    // the objects they point to.
    auto sheet = Render::sheet(std::move(tiles));
    const QImage image = Render::image(*sheet, 1);
    if (image.isNull())
        return 1;

    // Where the countdown ends, the breathing must go on from the same size.
    bool ok = true;
    for (const BreathPattern* pattern : BreathPattern::all()) {
        MeditationModel model(nullptr, &settings);
        model.setBreathId(pattern->id);
        const double a = model.breath().state(0).scale;
        // One millisecond into the breath: a jump in size between the start and the first moment
        // would show here.
        const double b = model.breath().state(0.001).scale;
        printLine(QStringLiteral("przejście ") + pattern->name + QStringLiteral(": koniec odliczania ") +
                  fixed(a, 3) + QStringLiteral(" → oddech ") + fixed(b, 3));
        // The line is printed before the verdict, so a failed pattern does not hide the later
        // ones. Sizes 0.600 and 0.605 pass, 0.600 and 0.620 fail.
        ok = ok && std::abs(a - b) <= 0.01;
    }
    ok = ok && at2.label == QLatin1String("Wdech") && at6.label == QLatin1String("Zatrzymaj") &&
         at15.label == QLatin1String("Wydech");
    // The picture is written even when a breathing check has failed; only the status tells.
    if (Render::writePng(image, path) != 0)
        return 1;
    return ok ? 0 : 1;
}

} // namespace RenderModes
