/*
 * Draws the writing setup, a result, the text library and one opened text on a single sheet, all
 * over one sample session in a temporary store. The order of steps matters: the session is stored
 * before the result view is built, then gains its text file and note, and only then are the
 * library views made.
 */
#include "selftest/RenderModes.h"
#include "selftest/RenderStep.h"

#include "writing/TextLibraryView.h"
#include "writing/WritingLog.h"
#include "writing/WritingModel.h"
#include "writing/WritingResultView.h"
#include "writing/WritingSetupView.h"
#include "writing/WritingText.h"

#include "platform/Clock.h"

namespace {

// Serves both as the typed model's text and as the body of the sample file, so the two carry the
// same words.
const QString typedText = QStringLiteral("Siedzę przy biurku i myśli płyną szybciej niż palce. Kawa stygnie, "
                                         "za oknem ktoś trąbi, a ja piszę dalej, "
                                         "bo zasada jest prosta: nie zatrzymuj się. ");

// A wave screen fills the wave panel.
std::unique_ptr<QWidget> tile(std::unique_ptr<QWidget> screen) {
    screen->resize(Render::tileSize);
    return Render::onWave(std::move(screen));
}

} // namespace

namespace RenderModes {

int renderWriting(const QString& path) {
    const QString storeFile = SampleStore::path(QStringLiteral("render-writing-"), QStringLiteral(".json"));
    const QString textFile = SampleStore::path(QStringLiteral("render-text-"), QStringLiteral(".md"));
    // Both names are checked before anything is written; either is empty when there is no
    // temporary folder.
    if (storeFile.isEmpty() || textFile.isEmpty())
        return 1;
    WritingLog store(storeFile);
    // The models read the user's settings and never write them here.
    WritingModel typed;
    typed.setText(typedText);
    WritingSession session;
    session.date = Clock::current().now();
    session.title = QStringLiteral("Strumień świadomości");
    session.stream = true;
    session.place = WritingPlace::app;
    // 1212 seconds is 20 × 60 + 12, the 20:12 in the sample file's heading, which also repeats the
    // 642 words. Change them together.
    session.seconds = 1212;
    session.words = 642;
    session.chars = 3980;
    session.pages = 1.33;
    session.format = PageFormat::a4;
    session.streak = 498;
    // The result view gets only the session's id, so the session must be in the store by then.
    store.add(session);

    // A second model, so that the setup screen does not start with the typed text.
    WritingModel fresh;
    std::vector<std::unique_ptr<QWidget>> tiles;
    tiles.push_back(tile(std::make_unique<WritingSetupView>(
        &fresh, &store, [] {}, nullptr, [] {}, [] {}, false)));
    tiles.push_back(tile(std::make_unique<WritingResultView>(
        &typed, &store, session.id, [] {}, [] {}, nullptr, [](bool) {}, [] {}, [] {}, false)));

    // A failed sample file leaves the libraries empty; the picture goes on.
    const QString content =
        QStringLiteral("# Strumień świadomości\n\n_20:12 · 642 słów_\n\n") + typedText +
        QStringLiteral("\n\nI jeszcze jedno: najlepsze pomysły przychodzą wtedy, gdy przestaję "
                       "je łapać.");
    rewriteTextFile(textFile, content.toUtf8());
    session.file = textFile;
    session.note = QStringLiteral("Kawa i muzyka bez słów");
    // Passes the file and note to the store before the library views are created over it.
    store.update(session);

    tiles.push_back(tile(std::make_unique<TextLibraryView>(
        &store, [] {}, [] {}, false)));
    tiles.push_back(tile(std::make_unique<TextLibraryView>(
        &store, [] {}, [] {}, false, session.id)));
    auto sheet = Render::sheet(std::move(tiles));
    // Removed before drawing, so a failed render cannot skip it. The store object itself lives on
    // until after the sheet and its views are gone.
    SampleStore::remove(storeFile);
    return Render::toPng(*sheet, 1, path);
}

} // namespace RenderModes
