/*
 * Plays a user's session against the running application and records findings and pictures. The
 * order is walk-in, drag, click, chat with two questions, reopening the chat, hiding the
 * companion, then the scene answered with no and with yes. Later stages build on earlier ones:
 * chat messages, the companion's home position and the poll entries carry over. The scene's
 * short-lived states are caught by polling in small steps with an upper limit, so a phase that
 * never arrives ends in a failed check. The script ends early without a chat window, with reduced
 * motion or with a failing engine.
 */
#include "selftest/AppSelfTests.h"

#include "companion/BookController.h"
#include "companion/MascotPose.h"
#include "companion/MascotState.h"
#include "engine/ChatModel.h"
#include "platform/Defaults.h"
#include "platform/FloatingPanel.h"
#include "platform/ScreenSpace.h"
#include "scenes/PollLog.h"
#include "scenes/SceneDirector.h"
#include "selftest/DetailText.h"
#include "selftest/ScriptInput.h"
#include "selftest/ScriptReport.h"
#include "selftest/Shot.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <optional>

namespace {

using DetailText::boolText;
using ScriptInput::MouseKind;

// The order matters: the check of dispositions expects the first to end as grounded and the second
// as insufficient_evidence.
const QStringList kQuestions{QStringLiteral("Mam problem z koncentracją podczas pracy strategicznej"),
                             QStringLiteral("Podaj cytat z książki Deva z numerem strony")};

// Returns a copy, so the caller's message stays valid while the chat changes its list, as in the
// retry below.
std::optional<ChatMessage> lastMessage(const ChatModel& chat) {
    if (chat.messages().isEmpty())
        return std::nullopt;
    return chat.messages().last();
}

int errorCount(const ChatModel& chat) {
    int n = 0;
    for (const ChatMessage& m : chat.messages())
        n += m.role == ChatMessage::Role::error ? 1 : 0;
    return n;
}

// Depth-first search through the submenus. An empty result means not found, so a matching action
// with an empty title inside a submenu is passed over.
QString titleTagged(const QVector<MenuEntry>& entries, int tag) {
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::action && e.tag == tag)
            return e.title;
        if (const QString found = titleTagged(e.children, tag); !found.isEmpty())
            return found;
    }
    return {};
}

bool startsWithTitle(const QVector<MenuEntry>& entries, const QString& start) {
    for (const MenuEntry& e : entries)
        if ((e.kind == MenuEntry::Kind::action && e.title.startsWith(start)) ||
            startsWithTitle(e.children, start))
            return true;
    return false;
}

// A null window counts as not shown, so windows the application has not created yet can be passed
// directly.
bool shown(const QWidget* window) {
    return window && window->isVisible();
}

Script<void> guiScript(AppDelegate& app, QString folder) {
    ScriptReport report;
    Clock& clock = app.clock();
    ChatModel& chat = app.chat();
    FloatingPanel* panel = app.book()->panel();
    const auto origin = [&app, panel] { return app.screens().originOf(panel); };

    // The walk-in.
    const bool reduce = app.book()->state().reduceMotion();
    // Eight positions are taken, at 0 s and then every 0.4 s up to 2.8 s. The last round only
    // waits, which brings the stage to 3.2 s before the resting picture. The third sample, at
    // about 0.8 s, is the moment of the picture in mid-walk.
    QList<double> samples{origin().x()};
    for (int i = 0; i < 8; ++i) {
        co_await wait(clock, 0.4);
        if (i == 7)
            break;
        samples << origin().x();
        if (samples.size() == 3)
            shot(panel, QStringLiteral("01-wejscie-w-trakcie"), folder);
    }
    QStringList xs;
    for (double x : samples)
        xs << QString::asprintf("%.0f", x);
    // Positive when the companion walked to the left: from 1400 to 1300 gives 100 and passes. With
    // reduced motion it must not have moved at all.
    const double walked = samples.first() - samples.last();
    report.check(QStringLiteral("wejście książeczki"), reduce ? walked == 0 : walked > 50,
                 QStringLiteral("reduceMotion=") + boolText(reduce) + QStringLiteral(" x: ") +
                     xs.join(QStringLiteral("→")));
    report.check(QStringLiteral("książeczka widoczna"), panel->isVisible(),
                 QStringLiteral("frame=") + DetailText::rect(app.screens().frameOf(panel)) +
                     QStringLiteral(" level=") + QString::number(panel->level()));
    shot(panel, QStringLiteral("02-ksiazeczka-spoczynek"), folder);

    // A drag of the companion by its own click layer: the pointer moves by
    // (-15, +8) on the screen per event while the panel moves under it.
    const QPointF dragOrigin = origin();
    ScriptInput::mouse(MouseKind::down, panel, {75, 95});
    for (int j = 1; j <= 12; ++j) {
        // The events carry positions inside the panel, which itself moves, so the distance it has
        // already covered is added back. At j = 2, with the panel 15 to the left and 8 further in
        // y, x is 75 − 30 + 15 = 60 and y is 95 + 16 − 8 = 103.
        const QPointF now = origin();
        ScriptInput::mouse(
            MouseKind::dragged, panel,
            {75 - 15.0 * j + (dragOrigin.x() - now.x()), 95 + 8.0 * j + (dragOrigin.y() - now.y())});
        co_await wait(clock, 0.02);
    }
    ScriptInput::mouse(MouseKind::up, panel, {75, 95});
    {
        const QPointF moved = origin();
        const QPointF saved(app.defaults().number(QStringLiteral("bookX")).value_or(0),
                            app.defaults().number(QStringLiteral("bookY")).value_or(0));
        const bool chatShown = shown(app.chatWindow());
        // Twelve steps of (-15, +8) make (-180, +96), matched within 2. The chat has to stay
        // closed, as a drag must not count as a click. The saved position is only printed, with 0
        // for a missing key.
        report.check(QStringLiteral("przeciąganie"),
                     std::abs(moved.x() - (dragOrigin.x() - 180)) < 2 &&
                         std::abs(moved.y() - (dragOrigin.y() + 96)) < 2 && !chatShown,
                     DetailText::point(dragOrigin) + QStringLiteral(" → ") + DetailText::point(moved) +
                         QStringLiteral("; zapisano ") + DetailText::point(saved) +
                         QStringLiteral("; czat otwarty po przeciągnięciu: ") + boolText(chatShown));
    }

    // A click on the companion shows the bubble of deva conditions; the chat
    // window opens only through the chat command.
    co_await ScriptInput::click(clock, panel);
    co_await wait(clock, 0.8);
    // Kept before the bubble is hidden and the chat opened, since the check comes after both.
    const bool bubble = app.hasDevaBubble() && app.devaBubble().isVisible();
    if (app.hasDevaBubble())
        app.devaBubble().hide();
    app.openChat();
    co_await wait(clock, 0.5);
    {
        const bool visible = shown(app.chatWindow());
        const bool key = visible && app.chatWindow()->isActiveWindow();
        report.check(QStringLiteral("kliknięcie otwiera czat"), bubble && visible && key,
                     QStringLiteral("dymek=") + boolText(bubble) + QStringLiteral(" visible=") +
                         boolText(visible) + QStringLiteral(" key=") + boolText(key));
    }
    // The next stages type into this window, so without it the report is closed with the findings
    // so far.
    if (!app.chatWindow()) {
        AppSelfTest::finish(app, report, folder);
        co_return;
    }
    // QPointer turns null if the window is destroyed on closing, which shown() and the guarded
    // close() calls allow for.
    QPointer<QWidget> chatWindow = app.chatWindow();
    shot(chatWindow, QStringLiteral("03-czat-pusty"), folder);
    // /usr/bin/false exits at once with a failure, so a run with it as the interpreter expects
    // error messages in place of answers and skips the scene.
    const bool engineFailure =
        app.variables().value(QStringLiteral("ORVO_PYTHON")) == QStringLiteral("/usr/bin/false");

    for (int i = 1; i <= 2; ++i) {
        const QString question = kQuestions.at(i - 1);
        const QString number = QString::number(i);
        // Taken before sending: a finished exchange adds two messages, the question and its reply
        // or error, so waitReply() is given n + 2.
        const int n = int(chat.messages().size());
        co_await ScriptInput::type(clock, question, chatWindow);
        co_await wait(clock, 0.2);
        report.check(QStringLiteral("pole tekstowe pyt. ") + number, chat.input() == question,
                     QStringLiteral("input=") + chat.input());
        co_await ScriptInput::type(clock, QStringLiteral("\r"), chatWindow);
        co_await wait(clock, 0.05);
        const bool busyAfterEnter = chat.busy();
        const bool replied = co_await ScriptInput::waitReply(clock, chat, n + 2);
        co_await wait(clock, 0.6);
        const auto last = lastMessage(chat);
        // The number goes on from the picture of the empty chat: the first answer is
        // 04-odpowiedz-1, a second failure 05-blad-2.
        const QString shotName =
            QStringLiteral("0%1-%2-%3")
                .arg(i + 3)
                .arg(engineFailure ? QStringLiteral("blad") : QStringLiteral("odpowiedz"))
                .arg(i);
        if (engineFailure) {
            // The failed question has to remain in the input field; this is read before the retry
            // can change it.
            const bool kept = chat.input() == question;
            report.check(QStringLiteral("błąd silnika pyt. ") + number,
                         replied && last && last->role == ChatMessage::Role::error && kept,
                         QStringLiteral("pytanie w polu=") + boolText(kept) + QStringLiteral(" komunikat=") +
                             (last ? last->text.left(140) : QString()));
            shot(chatWindow, shotName, folder);
            if (last)
                chat.retry(*last);
            // The retry is expected to put its error in the old one's place, so the count stays n
            // + 2 and errorCount() equals i; an extra error after the first question would give 2
            // instead of 1.
            co_await ScriptInput::waitReply(clock, chat, n + 2);
            co_await wait(clock, 0.4);
            const auto again = lastMessage(chat);
            report.check(
                QStringLiteral("ponów pyt. ") + number,
                again && again->role == ChatMessage::Role::error && errorCount(chat) == i,
                QStringLiteral("błędów=%1 wiadomości=%2").arg(errorCount(chat)).arg(chat.messages().size()));
            // The failed question still stands in the field, and the next one would be typed into
            // it and fail the field check.
            chat.setInput(QString());
            co_await wait(clock, 0.4);
        } else {
            const std::optional<EngineReply> reply = last ? last->reply : std::nullopt;
            QStringList sources;
            if (reply)
                for (const EngineSource& s : reply->sources)
                    sources << s.id;
            report.check(
                QStringLiteral("odpowiedź pyt. ") + number,
                replied && last && last->role == ChatMessage::Role::assistant && chat.input().isEmpty(),
                QStringLiteral("busy-po-Enter=") + boolText(busyAfterEnter) +
                    QStringLiteral(" disposition=") + (reply ? reply->disposition : QStringLiteral("-")) +
                    QStringLiteral(" sekcje=") + QString::number(reply ? reply->sections.size() : 0) +
                    QStringLiteral(" źródła=") + DetailText::list(sources));
            shot(chatWindow, shotName, folder);
        }
    }

    if (!engineFailure) {
        QStringList dispositions;
        for (const ChatMessage& m : chat.messages())
            if (m.reply)
                dispositions << m.reply->disposition;
        // Looks at the last two replies only, in the order of kQuestions. Fewer than two fail
        // before mid() is reached.
        report.check(QStringLiteral("rozstrzygnięcia"),
                     dispositions.size() >= 2 &&
                         dispositions.mid(dispositions.size() - 2) ==
                             QStringList{QStringLiteral("grounded"), QStringLiteral("insufficient_evidence")},
                     DetailText::list(dispositions));
    }

    // Closed and opened again with the chat command; the talk stays.
    const int m = int(chat.messages().size());
    if (chatWindow)
        chatWindow->close();
    co_await wait(clock, 0.5);
    const bool closed = !shown(chatWindow);
    app.openChat();
    co_await wait(clock, 0.8);
    // The same pointer is tested again, so the application has to show the old window anew; a
    // freshly built one would not pass.
    report.check(QStringLiteral("zamknij i otwórz ponownie"),
                 closed && shown(chatWindow) && chat.messages().size() == m,
                 QStringLiteral("zamknięte=") + boolText(closed) + QStringLiteral(" ponownie widoczne=") +
                     boolText(shown(chatWindow)) +
                     QStringLiteral(" wiadomości=%1/%2").arg(chat.messages().size()).arg(m));
    shot(chatWindow, QStringLiteral("06-czat-po-ponownym-otwarciu"), folder);

    app.toggleBook();
    co_await wait(clock, 0.4);
    const bool hidden = !panel->isVisible();
    const QString title = titleTagged(app.makeMenu(), 1);
    app.toggleBook();
    co_await wait(clock, 0.4);
    report.check(QStringLiteral("schowaj / pokaż"), hidden && panel->isVisible(),
                 QStringLiteral("schowana=") + boolText(hidden) + QStringLiteral(" menu=\"") + title +
                     QStringLiteral("\" przywrócona=") + boolText(panel->isVisible()));
    // Neither kind of run goes on to the scene; the report is finished with the findings so far.
    if (reduce || engineFailure) {
        AppSelfTest::finish(app, report, folder);
        co_return;
    }

    if (chatWindow)
        chatWindow->close();
    co_await wait(clock, 0.4);

    // The scene, answered "Nie": the cord, the light out, the ghost's streak.
    SceneDirector& director = *app.director();
    MascotState& state = app.book()->state();
    FloatingPanel* light = app.book()->lightPanel();
    const auto midX = [&app](const QWidget* w) { return app.screens().frameOf(w).center().x(); };
    // Reference point for the end of both scene runs: the first is compared in x, the second in x
    // and y, each within 2.
    const QPointF home = origin();
    director.start();
    bool frozen = director.phase() == SceneDirector::Phase::frozen;
    bool ran = state.act().kind == SceneAct::Kind::run;
    // At most 160 steps of 0.05 s, 8 s in all. The run is over by the time the figure freezes, so
    // ran remembers having seen it at an earlier step.
    for (int i = 0; i < 160 && !frozen; ++i) {
        co_await wait(clock, 0.05);
        frozen = director.phase() == SceneDirector::Phase::frozen;
        ran = ran || state.act().kind == SceneAct::Kind::run;
    }
    {
        const auto screen = app.screens().screenOf(app.screens().frameOf(panel));
        const double screenMid =
            (screen ? *screen : app.screens().mainOrFirst().value_or(ScreenSpace::Screen{}))
                .visibleFrame.center()
                .x();
        const double figureMid = midX(panel);
        const bool pollShown = shown(director.pollPanel());
        report.check(
            QStringLiteral("trik 4: bieg i skok zatrzymany na środku"),
            frozen && ran && std::abs(figureMid - screenMid) < 3 && pollShown && state.frozenAt().has_value(),
            QStringLiteral("bieg=") + boolText(ran) + QStringLiteral(" zatrzymanie=") + boolText(frozen) +
                QStringLiteral(" środek postaci x=%1 środek ekranu=%2")
                    .arg(int(figureMid))
                    .arg(int(screenMid)) +
                QStringLiteral(" ankieta=") + boolText(pollShown));
        const double boardMid = midX(director.boardPanel());
        report.check(QStringLiteral("deskorolka pod postacią"),
                     shown(director.boardPanel()) && std::abs(boardMid - figureMid) < 3,
                     QStringLiteral("deska środek x=%1").arg(int(boardMid)));
    }
    shot(director.pollPanel(), QStringLiteral("08-ankieta"), folder);
    shot(panel, QStringLiteral("08-skok-zatrzymany"), folder);
    shot(director.boardPanel(), QStringLiteral("08-deskorolka"), folder);

    director.answer(false);
    // Pulling the cord and the deepest darkness pass by, so both are gathered from the answer on:
    // cord stays true once seen and darkest keeps the maximum.
    bool cord = state.act().kind == SceneAct::Kind::pullCord;
    double darkest = director.overlayOpacity();
    // These must hold together: the streak is on, the scene has ended, the overlay is fully clear
    // and the panel is visible.
    const auto settled = [&] {
        return state.ghost() && !director.active() && director.overlayOpacity() == 0 && panel->isVisible();
    };
    // Leaves early once settled, at the latest after 120 × 0.05 = 6 s; the check below then judges
    // whatever state was reached.
    for (int i = 0; i < 120 && !settled(); ++i) {
        co_await wait(clock, 0.05);
        cord = cord || state.act().kind == SceneAct::Kind::pullCord;
        darkest = std::max(darkest, director.overlayOpacity());
    }
    co_await wait(clock, 0.5);
    {
        cord = cord || state.act().kind == SceneAct::Kind::pullCord;
        const double ghostX = app.book()->ghostOrigin().value_or(QPointF()).x();
        const double x = origin().x();
        // The overlay must have reached at least 0.5 on the way and be back at 0 now. A missing
        // ghost origin counts as x = 0 in the comparison.
        report.check(
            QStringLiteral("„Nie”: sznurek, zgaszone światło, smuga po prawej"),
            cord && darkest >= 0.5 && state.ghost() && panel->isVisible() && std::abs(x - ghostX) < 2 &&
                shown(light) && !shown(director.boardPanel()) && director.overlayOpacity() == 0,
            QStringLiteral("sznurek=") + boolText(cord) + QStringLiteral(" max przyciemnienie=") +
                QString::asprintf("%.2f", darkest) + QStringLiteral(" smuga=") + boolText(state.ghost()) +
                QStringLiteral(" x=%1/%2").arg(int(x)).arg(int(ghostX)) + QStringLiteral(" przycisk=") +
                boolText(shown(light)) + QStringLiteral(" deska=") + boolText(shown(director.boardPanel())));
    }
    shot(panel, QStringLiteral("09-smuga"), folder);
    shot(light, QStringLiteral("09-przycisk-zapal"), folder);

    const bool lightItem = startsWithTitle(app.makeMenu(), QStringLiteral("Zapal światło"));
    if (light && light->contentView()) {
        QWidget* content = light->contentView();
        const QPoint inPanel = content->mapTo(light, content->rect().center());
        // mapTo() counts y from the top, the script's mouse points from the bottom, hence the
        // flip: in a panel 60 high, y = 20 becomes 40.
        const QPointF point(inPanel.x(), light->height() - inPanel.y());
        ScriptInput::mouse(MouseKind::down, light, point);
        co_await wait(clock, 0.08);
        ScriptInput::mouse(MouseKind::up, light, point);
    }
    co_await wait(clock, 3.2);
    report.check(QStringLiteral("„Zapal światło”: powrót do trybu pierwszego"),
                 lightItem && !state.ghost() && !shown(light) && std::abs(origin().x() - home.x()) < 2,
                 QStringLiteral("menu=") + boolText(lightItem) + QStringLiteral(" smuga=") +
                     boolText(state.ghost()) + QStringLiteral(" przycisk=") + boolText(shown(light)) +
                     QStringLiteral(" x=%1/%2").arg(int(origin().x())).arg(int(home.x())));

    // The scene again, answered "Tak": the ride home and the chat.
    director.start();
    bool frozenAgain = director.phase() == SceneDirector::Phase::frozen;
    for (int i = 0; i < 160 && !frozenAgain; ++i) {
        co_await wait(clock, 0.05);
        frozenAgain = director.phase() == SceneDirector::Phase::frozen;
    }
    // Sent even when the freeze never came; frozenAgain then fails the check below.
    director.answer(true);
    bool rode = director.phase() == SceneDirector::Phase::ride;
    // Waits for the scene to end, for 200 × 0.05 = 10 s at most, and notes the ride on the way
    // because that phase has passed by then.
    for (int i = 0; i < 200 && director.active(); ++i) {
        co_await wait(clock, 0.05);
        rode = rode || director.phase() == SceneDirector::Phase::ride;
    }
    co_await wait(clock, 1.5);
    {
        // "Tak" opens the deva menu: the talk goes on in the What's up panel.
        const QPointF at = origin();
        const bool chatShown = shown(app.whatsUpPanel());
        report.check(QStringLiteral("„Tak”: jazda na desce i rozmowa"),
                     frozenAgain && rode && chatShown && std::abs(at.x() - home.x()) < 2 &&
                         std::abs(at.y() - home.y()) < 2 && !shown(director.boardPanel()),
                     QStringLiteral("zatrzymanie=") + boolText(frozenAgain) + QStringLiteral(" jazda=") +
                         boolText(rode) + QStringLiteral(" menu deva=") + boolText(chatShown) +
                         QStringLiteral(" pozycja=") + DetailText::point(at) + QStringLiteral(" dom=") +
                         DetailText::point(home) + QStringLiteral(" deska=") +
                         boolText(shown(director.boardPanel())));
        // The log may hold older answers, so the last two entries are taken: with five entries
        // mid() starts at 3. The maximum with 0 covers a log of fewer than two.
        const QStringList entries =
            PollLog::entries(app.defaults())
                .mid(std::max<qsizetype>(0, PollLog::entries(app.defaults()).size() - 2));
        // The last word of an entry is the answer, and the pair has to follow the two scene runs:
        // nie, then tak.
        QStringList words;
        for (const QString& entry : entries)
            words << entry.section(QLatin1Char(' '), -1);
        report.check(QStringLiteral("zapis odpowiedzi ankiety"),
                     words == QStringList{QStringLiteral("nie"), QStringLiteral("tak")},
                     DetailText::list(entries));
    }
    AppSelfTest::finish(app, report, folder);
}

} // namespace

namespace AppSelfTest {

void gui(AppDelegate& app, const QString& folder) {
    makeFolder(folder);
    run(app, guiScript(app, folder));
}

} // namespace AppSelfTest
