#pragma once

#include "guidance/HoverCard.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class FocusQuizModel;
class PageStack;
class PillButton;
struct EngineReply;

// One answer of a quiz question: its letter in a cream disc and the answer.
class QuizOptionButton : public HoverCard {
    Q_OBJECT

public:
    QuizOptionButton(const QString& letter, const QString& text, std::function<void()> action,
                     QWidget* parent = nullptr);

    QString letter() const { return m_letter; }

protected:
    qreal cardHeight(qreal width) const override;
    void paintCard(QPainter& painter, const QSizeF& size) override;

private:
    QString m_letter;
};

// The quiz's progress: one capsule per question, the current one long.
class QuizProgress : public QWidget {
    Q_OBJECT

public:
    QuizProgress(int step, int count, QWidget* parent = nullptr);

    // The width and opacity of capsule i.
    qreal capsuleWidth(int i) const { return i == m_step ? 26 : 12; }
    qreal capsuleOpacity(int i) const { return i <= m_step ? 0.95 : 0.3; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_step;
    int m_count;
};

// The engine's answer on the quiz's result: its own badge, the sections that
// carry one of the quiz's labels, and the sources.
class QuizReplyCard : public QWidget {
    Q_OBJECT

public:
    explicit QuizReplyCard(const EngineReply& reply, QWidget* parent = nullptr);

    static QString badgeText(const QString& disposition);
    // The section labels the card shows; every other section is left out.
    static const QStringList& shownLabels();
    static QString sourcesLine(const EngineReply& reply);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "ĆWICZENIE KONCENTRACJI": the focus quiz's screen over one model. It draws
// no background: its owner places the wave behind it.
class FocusQuizView : public QWidget {
    Q_OBJECT

public:
    FocusQuizView(FocusQuizModel* model, std::function<void()> talk, std::function<void()> close,
                  bool scrolls = true, QWidget* parent = nullptr);

    FocusQuizModel* model() const { return m_model; }
    bool scrolls() const { return m_scrolls; }
    // The question or the result now shown.
    QWidget* page() const;

private:
    QWidget* buildQuestion();
    QWidget* buildResult();
    QWidget* resultContent();
    void showPage(bool animated);
    void refreshAnswer();

    FocusQuizModel* m_model;
    std::function<void()> m_talk;
    std::function<void()> m_close;
    bool m_scrolls;
    PageStack* m_pages = nullptr;
    QPointer<QWidget> m_answerArea;
    QPointer<PillButton> m_talkButton;
};
