/*
 * Carries a quiz run from the first answer to the engine's reply, on top of two fixed tables of
 * spheres and questions. An accepted choice is stored as a sphere index and moves the step on; the
 * choice that completes the last question also starts the request for the sphere the tally
 * favours. State changes go through private setters that emit only when the value differs, so
 * directly connected listeners run in the middle of choose, back and reset. Answers are therefore
 * updated before the step: whoever reacts to the step reads a matching list.
 */
#include "guidance/FocusQuizModel.h"

#include "engine/EngineTask.h"

#include <algorithm>
#include <array>

// The list is built on the first call and lives until the program ends. Its order is part of the
// data: options carry these positions as sphere indexes, so moving an entry means moving the
// matching answer in each question.
const QList<FocusSphere>& focusSpheres() {
    static const QList<FocusSphere> spheres{
        {QStringLiteral("Otoczenie i przerwania"),
         QStringLiteral(
             "Uwagę rozbijają sygnały z zewnątrz: komunikatory, telefony, pytania zespołu. Skupienie "
             "potrzebuje osłoniętego czasu i uzgodnionego kanału na sprawy pilne."),
         QStringLiteral("Jak ograniczyć przerwania i rozproszenie uwagi w pracy?")},
        {QStringLiteral("Cele i priorytety"),
         QStringLiteral("Za dużo otwartych celów naraz. Bez jednego jasnego celu na sesję uwaga przeskakuje "
                        "między tematami."),
         QStringLiteral("Czym jest jasność celów?")},
        {QStringLiteral("Wyzwanie i umiejętności"),
         QStringLiteral(
             "Zadanie jest za trudne albo za nudne względem Twoich możliwości. Deva pojawia się, gdy "
             "wyzwanie i umiejętności są wyrównane."),
         QStringLiteral("Jak dopasować wyzwanie do umiejętności?")},
        {QStringLiteral("Informacja zwrotna"),
         QStringLiteral("Brakuje sygnału, czy idziesz w dobrą stronę. Bez szybkiej informacji zwrotnej łatwo "
                        "zgubić wątek i zacząć wątpić."),
         QStringLiteral("Jak działa informacja zwrotna w pracy?")},
        {QStringLiteral("Energia i napięcie"),
         QStringLiteral("Głowa jest pełna zmartwień i niedokończonych spraw. Ten wewnętrzny chaos zabiera "
                        "energię, która mogłaby pójść w zadanie."),
         QStringLiteral("Czym jest entropia psychiczna?")},
    };
    return spheres;
}

const QList<QuizQuestion>& focusQuestions() {
    static const QList<QuizQuestion> questions = [] {
        // Pairs the answer at position p with sphere p, so the answers below must be written in
        // sphere order. The width 5 is fixed in the array and in the loop, while dominantSphere
        // takes its count from focusSpheres; a sixth sphere needs all of them to agree.
        const auto question = [](const QString& text, const std::array<QString, 5>& answers) {
            QuizQuestion q{text, {}};
            for (int p = 0; p < 5; ++p)
                q.options.append({answers[p], p});
            return q;
        };
        return QList<QuizQuestion>{
            question(QStringLiteral("Gdzie najczęściej gubisz koncentrację podczas pracy strategicznej?"),
                     {QStringLiteral("Przerywają mi wiadomości, telefony i pytania zespołu"),
                      QStringLiteral("Mam za dużo tematów naraz i nie wiem, co jest najważniejsze"),
                      QStringLiteral("Zadanie mnie przytłacza albo nudzi"),
                      QStringLiteral("Nie wiem, czy to, co robię, przynosi efekt"),
                      QStringLiteral("Myślami jestem przy innych sprawach i zmartwieniach")}),
            question(QStringLiteral("Co dzieje się w pierwszych 15 minutach, gdy siadasz do ważnej pracy?"),
                     {QStringLiteral("Odruchowo sprawdzam skrzynkę i komunikatory"),
                      QStringLiteral("Nie wiem, od czego zacząć"),
                      QStringLiteral("Odkładam to, bo wydaje się za duże albo za proste"),
                      QStringLiteral("Zaczynam, ale nie widzę postępu i tracę zapał"),
                      QStringLiteral("Czuję napięcie i gonitwę myśli")}),
            question(QStringLiteral("Co najbardziej pomogłoby Ci jutro wejść w skupienie?"),
                     {QStringLiteral("Blok czasu bez przerwań"),
                      QStringLiteral("Jeden jasny cel na tę sesję"),
                      QStringLiteral("Zadanie dopasowane do moich sił"),
                      QStringLiteral("Szybki sygnał, czy idę w dobrą stronę"),
                      QStringLiteral("Spokojniejsza głowa na start")}),
        };
    }();
    return questions;
}

int dominantSphere(const QList<int>& answers) {
    const int count = int(focusSpheres().size());
    QList<int> valid;
    for (int a : answers)
        if (a >= 0 && a < count)
            valid.append(a);
    QList<int> counters(count, 0);
    for (int a : valid)
        ++counters[a];
    // There are always five counters, so the iterator can be dereferenced even without answers.
    // Answers {0, 2, 2} give counters {1, 0, 2, 0, 0} and most = 2.
    const int most = *std::max_element(counters.begin(), counters.end());
    // The empty check comes first because last() needs an element. {0, 1, 2} ties at 1 each and
    // returns 2, the last answer. {3, 3, 1, 1, 0} gives {1, 2, 0, 2, 0}: sphere 0 has 1, below the
    // most of 2, so indexOf returns the lowest tied index, 1.
    if (!valid.isEmpty() && counters[valid.last()] == most)
        return valid.last();
    return int(counters.indexOf(most));
}

FocusQuizModel::FocusQuizModel(QObject* parent)
    : FocusQuizModel(EngineClient::locate(), parent) {}

// A failed engine result is accepted and kept; it surfaces as an error only when fetch runs, so
// the questions work without an engine.
FocusQuizModel::FocusQuizModel(EngineResult<EngineClient> engine, QObject* parent)
    : QObject(parent)
    , m_engine(std::move(engine)) {}

void FocusQuizModel::choose(int option) {
    if (finished())
        return;
    const QuizQuestion& question = focusQuestions().at(m_step);
    if (option < 0 || option >= question.options.size())
        return;
    // A copy is extended, not m_answers itself: setAnswers compares old with new, and an edit in
    // place would leave no difference to announce.
    QList<int> answers = m_answers;
    answers.append(question.options.at(option).second);
    setAnswers(std::move(answers));
    setStep(m_step + 1);
    // The request starts after stepChanged, so a listener can have its result page in place when
    // busyChanged arrives.
    if (finished())
        fetch();
}

void FocusQuizModel::back() {
    // A step of at least 1 also means there is an answer for removeLast to take.
    if (m_step < 1 || m_busy)
        return;
    QList<int> answers = m_answers;
    answers.removeLast();
    setAnswers(std::move(answers));
    setStep(m_step - 1);
    setReply(std::nullopt);
    setError(std::nullopt);
}

// Unlike back, this also works during a request; it ends the busy state without cancelling the
// task.
void FocusQuizModel::reset() {
    setAnswers({});
    setStep(0);
    setReply(std::nullopt);
    setError(std::nullopt);
    setBusy(false);
}

void FocusQuizModel::fetch() {
    setBusy(true);
    setError(std::nullopt);
    // Query and engine are copied into the task, so the engine thread reads nothing from the
    // model, whose answers may change meanwhile.
    const QString query = focusSpheres().at(sphere()).query;
    const EngineResult<EngineClient> engine = m_engine;
    runEngineTask(
        this,
        [engine, query]() -> EngineResult<EngineReply> {
            // A failed locate takes the same way out as a failed ask. Since m_engine is never
            // replaced, fetching again then gives the same error.
            if (!engine)
                return engine.error();
            return engine->ask(query, QStringLiteral("kordane"));
        },
        [this](const EngineResult<EngineReply>& outcome) {
            // Busy ends first, and its signal lets listeners redraw even when the new reply equals
            // the kept one and setReply stays silent. On failure the earlier reply remains stored
            // beside the error.
            setBusy(false);
            if (outcome)
                setReply(outcome.value());
            else
                setError(outcome.error().description());
        });
}

void FocusQuizModel::setStep(int step) {
    if (step == m_step)
        return;
    m_step = step;
    emit stepChanged();
}

void FocusQuizModel::setAnswers(QList<int> answers) {
    if (answers == m_answers)
        return;
    m_answers = std::move(answers);
    emit answersChanged();
}

void FocusQuizModel::setReply(std::optional<EngineReply> reply) {
    if (reply == m_reply)
        return;
    m_reply = std::move(reply);
    emit replyChanged();
}

void FocusQuizModel::setError(std::optional<QString> error) {
    if (error == m_error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

void FocusQuizModel::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
