#pragma once

#include "guidance/HoverCard.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <functional>

class FrameTicker;

// One answer of the deva question: a symbol in a cream disc, the answer word
// and a short line under it.
class DevaAnswerCard : public HoverCard {
    Q_OBJECT

public:
    DevaAnswerCard(const QString& symbol, const QString& title, const QString& subtitle,
                   std::function<void()> action, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const { return text(); }
    QString subtitle() const { return m_subtitle; }

    // The opacities and the scale of the card at a hover light (0 … 1).
    struct Look {
        qreal fill, stroke, disc, scale;
    };
    static Look look(qreal light);

protected:
    qreal cardHeight(qreal width) const override;
    void paintCard(QPainter& painter, const QSizeF& size) override;

private:
    qreal textWidth(qreal width) const;
    qreal subtitleWidth(qreal width) const;

    QString m_symbol;
    QString m_subtitle;
};

// "Czy chcesz wejść w stan deva?": the opening's yes-or-no question, a speech
// bubble in the shape of a formed wave whose tail points down at the rider.
// The wave keeps moving at up to 60 frames a second; the shadow, the tail and
// the texts are drawn once and kept.
class DevaQuestionView : public QWidget {
    Q_OBJECT

public:
    // The whole picture, and the panel that hosts it.
    static constexpr QSize size{360, 262};

    // The answer is called with true for "Tak" and false for "Nie", once per click.
    DevaQuestionView(bool again, std::function<void(bool)> answer, QWidget* parent = nullptr);
    explicit DevaQuestionView(std::function<void(bool)> answer, QWidget* parent = nullptr)
        : DevaQuestionView(false, std::move(answer), parent) {}

    bool again() const { return m_again; }
    static QString question(bool again);
    static QString yesSubtitle(bool again);
    static QString noSubtitle(bool again);

    DevaAnswerCard* yesCard() const { return m_yes; }
    DevaAnswerCard* noCard() const { return m_no; }

    // The card and its tail, in the view.
    static QRectF cardRect();
    static QRectF tailRect();
    // Where the label and the question stand, in the view.
    QRectF labelRect() const { return m_labelRect; }
    QRectF questionRect() const { return m_questionRect; }
    // The waves' time: seconds since the start of 2001 (UTC), modulo 10000,
    // so they go on where they were whenever the question is shown.
    static double waveTime(const QDateTime& now);
    bool isAnimating() const;
    // What each frame repaints: only the wave's rim and lines move.
    static QRegion movingArea();

    // One frame at t, the answer cards aside.
    void paintFrame(QPainter& painter, double t);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildLayers(qreal ratio);

    bool m_again;
    std::function<void(bool)> m_answer;
    DevaAnswerCard* m_yes = nullptr;
    DevaAnswerCard* m_no = nullptr;
    FrameTicker* m_ticker = nullptr;
    QRectF m_labelRect;
    QRectF m_questionRect;
    // Under the wave: the shadow. Over it: the tail and the texts. Each is
    // drawn only where it shows: the shadow around the wave, the layer over
    // it where it holds something.
    QImage m_under;
    QImage m_over;
    QList<QRectF> m_underParts;
    QList<QRectF> m_overParts;
};
