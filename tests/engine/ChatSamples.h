/*
 * Builds fixed engine replies, a challenge and a conversation that holds them, so that chat views
 * can be tested without a running engine. The small builders return finished values, and fill()
 * puts several of them into a ChatModel in one set order through the calls the model offers for
 * messages and notes. render() then turns a widget showing such a model into an image that a test
 * can look at. StoreFixture stands apart from this and gives a test a challenge store whose
 * settings live in a temporary folder.
 */
#pragma once

#include "../kit/KitTest.h"

#include "engine/ChallengeResult.h"
#include "engine/ChallengeStore.h"
#include "engine/ChatMessage.h"
#include "engine/ChatModel.h"
#include "kit/Palette.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Sample conversations and pictures for the chat's view tests.
namespace ChatSamples {

// The error converts into a failed result, so a model built from it has no client to ask.
inline EngineResult<EngineClient> noEngine() {
    return EngineError::missing(QStringLiteral("kod silnika (/brak/engine)."));
}

inline EngineReply groundedReply() {
    EngineReply r;
    r.disposition = QStringLiteral("grounded");
    r.mode = QStringLiteral("kordane");
    r.sections = {
        {QStringLiteral("answer"), QStringLiteral("Odpowiedź"),
         QStringLiteral("Skupienie rośnie, gdy cel jest jasny, a informacja zwrotna przychodzi od razu.")},
        {QStringLiteral("practical_application"), QStringLiteral("W praktyce"),
         QStringLiteral("Zacznij od 25 minut bez powiadomień i zapisz jeden mierzalny krok.")},
        {QStringLiteral("limit"), QStringLiteral("Granica"),
         QStringLiteral("Baza nie obejmuje pracy zmianowej.")},
        {QStringLiteral("question"), QStringLiteral("Pytanie do Ciebie"),
         QStringLiteral("Co dziś najczęściej przerywa Twoją pracę?")},
    };
    // The two sources differ on purpose: the first has every field filled and an https address,
    // the second has two blank fields and an ftp address.
    r.sources = {
        {QStringLiteral("S1"), QStringLiteral("M. Morrowen"), QStringLiteral("1990"),
         QStringLiteral("Deva. Psychologia optymalnego doświadczenia"),
         QStringLiteral("https://example.org/deva"), QStringLiteral("pełny")},
        {QStringLiteral("S2"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("Notatki z warsztatu"),
         QStringLiteral("ftp://example.org/notes"), QStringLiteral("fragment")},
    };
    return r;
}

inline EngineReply partialReply() {
    EngineReply r;
    r.disposition = QStringLiteral("partial_evidence");
    r.mode = QStringLiteral("socratic");
    r.sections = {{QStringLiteral("interpretation"), QStringLiteral("Interpretacja"),
                   QStringLiteral("Częściowo: badania dotyczą sportu, nie biura.")}};
    return r;
}

// The disposition holds markup, so a view that took it for rich text would show a bold x instead
// of the tags. Sections and sources keep their defaults.
inline EngineReply oddReply() {
    EngineReply r;
    r.disposition = QStringLiteral("<b>x</b>");
    r.mode = QStringLiteral("raw_mode");
    return r;
}

// Goes through ChallengeResult::fromJson instead of setting fields, so the sample obeys the same
// reading rules as a real reply. The state given here ends up in meta.
inline ChallengeResult challenge(const QString& state = QStringLiteral("deva")) {
    const QJsonObject c{
        {"title", "Szkic strategii w 40 minut"},
        {"goal", "Jedna strona z trzema decyzjami na kwartał."},
        {"steps", QJsonArray{"Wypisz trzy otwarte decyzje.", "Dla każdej jedno zdanie „dlaczego”.",
                             "Wyślij szkic jednej osobie."}},
        {"feedback_signal", "Po każdym kroku: czy zdanie da się obronić w minutę?"},
        {"success_criteria", "Strona gotowa, trzy decyzje nazwane."},
        {"stop_rule", "Po 40 minutach przerwij, nawet w połowie zdania."},
        {"difficulty", 3},
        {"time_box_min", 40},
        {"deva_rationale",
         QJsonArray{QJsonObject{{"criterion", "goals"}, {"how", "trzy decyzje, jedna strona"}},
                    QJsonObject{{"criterion", "balance"}, {"how", "poziom 3 z 5"}},
                    QJsonObject{{"criterion", "tempo"}, {"how", "krótkie odcinki"}}}},
    };
    // The money amounts are texts because fromJson gives no spent amount when it is a JSON number;
    // difficulty above has to be a number for the opposite reason.
    const QJsonObject m{
        {"source", "claude"},
        {"role_engine", "strategy"},
        {"cost_usd", "0.041"},
        {"spent_today_usd", "0.12"},
        {"daily_budget_usd", "1"},
        {"state", state},
        {"rounds",
         QJsonArray{QJsonObject{{"model", "Claude Sonnet 5.5"}}, QJsonObject{{"model", "Claude Opus 5.5"}}}},
    };
    // The optional is read without a check, which holds as long as challenge and meta are both
    // JSON objects; without either one fromJson returns nothing.
    return *ChallengeResult::fromJson(QJsonObject{{"challenge", c}, {"meta", m}});
}

// A conversation with every kind of entry.
inline void fill(ChatModel& model) {
    model.appendMessage(
        ChatMessage(ChatMessage::Role::user, QStringLiteral("Jak utrzymać skupienie przy strategii?")));
    // Assistant entries leave their own text empty and carry the reply instead, together with the
    // question they answer.
    model.appendMessage(ChatMessage(ChatMessage::Role::assistant, QString(), groundedReply(), std::nullopt,
                                    QStringLiteral("Jak utrzymać skupienie przy strategii?")));
    // This question has a line break, while the reply after it names only the first line as its
    // question.
    model.appendMessage(ChatMessage(ChatMessage::Role::user, QStringLiteral("A w biurze?\nKrótko, proszę.")));
    model.appendMessage(ChatMessage(ChatMessage::Role::assistant, QString(), partialReply(), std::nullopt,
                                    QStringLiteral("A w biurze?"), QStringLiteral("socratic")));
    // The error names a question that has no user entry of its own in this conversation.
    model.appendMessage(ChatMessage(
        ChatMessage::Role::error, QStringLiteral("Silnik nie odpowiedział w ciągu 30 s i został zatrzymany."),
        std::nullopt, std::nullopt, QStringLiteral("Co z radością?")));
    model.addNote(QStringLiteral("Strefa „Raport”: 14:30 w skupieniu, w limicie 15 min."));
    model.appendMessage(ChatMessage(ChatMessage::Role::challenge, QString(), std::nullopt, challenge()));
}

// Lays the widget out at its size and paints it, on the wave when asked.
inline QImage render(QWidget* w, bool onWave = false) {
    w->show();
    // Handling the first round of events can post new ones, such as layout requests, and the
    // second call handles those before painting.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QImage image =
        onWave ? KitTest::waveBackground(w->size()) : QImage(w->size(), QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size alone starts with undefined pixels, so it needs a fill before
    // anything is painted over it.
    if (!onWave)
        image.fill(Qt::white);
    // DrawChildren without DrawWindowBackground leaves out the widget's own background, so the
    // wave or the white stays visible behind its children.
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

using KitTest::keep;

// A challenge store on defaults of its own.
struct StoreFixture {
    // The order of these members matters: each is built from the one before, and destruction runs
    // backwards, so the folder goes last.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults"))};
    ChallengeStore store{defaults};
};

} // namespace ChatSamples
