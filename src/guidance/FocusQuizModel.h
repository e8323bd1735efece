#pragma once

#include "engine/EngineClient.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>

// One of the five areas in which focus breaks down.
struct FocusSphere {
    QString name;
    QString summary;
    // What the engine is asked for this sphere.
    QString query;
};

struct QuizQuestion {
    QString text;
    // The answer texts, each with the index of the sphere it stands for.
    QList<std::pair<QString, int>> options;
};

// The five spheres; their position is the sphere index everywhere in the quiz.
const QList<FocusSphere>& focusSpheres();
// The three questions; option p of each stands for sphere p.
const QList<QuizQuestion>& focusQuestions();

// The sphere chosen most often; a tie goes to the last answer's sphere when
// it is among the tied ones, else to the lowest index. Indexes outside the
// spheres are ignored; no answers give 0.
int dominantSphere(const QList<int>& answers);

// One run of the focus quiz: three questions, then the engine's answer for
// the dominant sphere. Every outcome of a request is applied whenever it
// arrives, also after a reset or a newer request. Main thread only; the
// engine is called on an engine thread.
class FocusQuizModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // Locates the engine once, now.
    explicit FocusQuizModel(QObject* parent = nullptr);
    explicit FocusQuizModel(EngineResult<EngineClient> engine, QObject* parent = nullptr);

    // The position of the question asked; equal to the number of answers.
    int step() const { return m_step; }
    const QList<int>& answers() const { return m_answers; }
    const std::optional<EngineReply>& reply() const { return m_reply; }
    const std::optional<QString>& error() const { return m_error; }
    bool busy() const { return m_busy; }
    const EngineResult<EngineClient>& engine() const { return m_engine; }

    bool finished() const { return m_step >= int(focusQuestions().size()); }
    int sphere() const { return dominantSphere(m_answers); }

    // Answers the current question with its option at a position (0 … 4); asks
    // the engine after the last one.
    void choose(int option);
    void back();
    void reset();
    // Asks the engine the dominant sphere's question; the earlier reply stays
    // until the outcome arrives.
    void fetch();

signals:
    void stepChanged();
    void answersChanged();
    void replyChanged();
    void errorChanged();
    void busyChanged();

private:
    void setStep(int step);
    void setAnswers(QList<int> answers);
    void setReply(std::optional<EngineReply> reply);
    void setError(std::optional<QString> error);
    void setBusy(bool busy);

    int m_step = 0;
    QList<int> m_answers;
    std::optional<EngineReply> m_reply;
    std::optional<QString> m_error;
    bool m_busy = false;
    EngineResult<EngineClient> m_engine;
};
