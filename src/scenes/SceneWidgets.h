#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <functional>

class PillButton;

// The angle of the scene board's wheels, in radians; it grows with the
// distance the board rolls and is never reset.
class BoardState : public QObject {
    Q_OBJECT
    Q_PROPERTY(double wheel READ wheel WRITE setWheel NOTIFY wheelChanged)
public:
    explicit BoardState(QObject* parent = nullptr);
    double wheel() const { return m_wheel; }
    void setWheel(double wheel);

signals:
    void wheelChanged();

private:
    double m_wheel = 0;
};

// The scene's skateboard drawn in a 100 × 30 design box, fitted into the
// widget's frame with its proportions kept and centred.
class SkateboardCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SkateboardCanvas(double wheel = 0, QWidget* parent = nullptr);
    double wheel() const { return m_wheel; }
    void setWheel(double wheel);

    // The design box's scale and offset in a frame of the given size.
    static double fitScale(QSizeF size);
    static QPointF fitOffset(QSizeF size);
    static void paint(QPainter& painter, QSizeF size, double wheel);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_wheel;
};

// The board over a BoardState: redrawn when its wheels turn.
class SkateboardView : public SkateboardCanvas {
    Q_OBJECT
public:
    explicit SkateboardView(BoardState& state, QWidget* parent = nullptr);
};

// The scene's speech-bubble poll in a 330 × 160 frame: a card with the
// heading "ANKIETA", the question (at most two lines) and "Tak" and "Nie",
// over a tail whose tip ends 14 points above the frame's bottom.
class PollView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize size{330, 160};
    static QString defaultQuestion();

    struct Look {
        QString question = defaultQuestion();
        QColor accent;
        QColor deep;
        QColor label;
        Look();
    };

    PollView(const Look& look, std::function<void(bool)> answer, QWidget* parent = nullptr);
    explicit PollView(std::function<void(bool)> answer, QWidget* parent = nullptr)
        : PollView(Look(), std::move(answer), parent) {}

    const Look& look() const { return m_look; }
    PillButton* yesButton() const { return m_yes; }
    PillButton* noButton() const { return m_no; }
    // The question's lines as shown: wrapped to the card, cut after two.
    QStringList questionLines() const { return m_lines; }
    QRectF cardRect() const { return m_card; }
    QRectF tailRect() const;
    QSize sizeHint() const override { return size; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    Look m_look;
    std::function<void(bool)> m_answer;
    PillButton* m_yes;
    PillButton* m_no;
    QStringList m_lines;
    qreal m_lineHeight = 0;
    qreal m_headingHeight = 0;
    QRectF m_card;
    QImage m_shadow;
};

// The ghost form's light strip, a row of three buttons in 214 × 34:
// "Zapal światło", hide and quit.
class LightButton : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize size{214, 34};

    LightButton(std::function<void()> action, std::function<void()> minimize, std::function<void()> quit,
                QWidget* parent = nullptr);

    PillButton* lightButton() const { return m_light; }
    PillButton* minimizeButton() const { return m_minimize; }
    PillButton* quitButton() const { return m_quit; }
    QSize sizeHint() const override { return size; }

private:
    PillButton* m_light;
    PillButton* m_minimize;
    PillButton* m_quit;
};
