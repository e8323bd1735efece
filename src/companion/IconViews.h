#pragma once

#include <QList>
#include <QWidget>

// The application icon, 1024 x 1024: the figure standing on a cream card
// above green waves. Outside the card it paints nothing, so rendering it
// into a transparent image gives the icon's transparent corners.
class AppIconView : public QWidget {
    Q_OBJECT

public:
    explicit AppIconView(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1024, 1024}; }

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A contact sheet of the figure at the given animation times (seconds), eight
// frames to a row, each captioned "t=%.2f", on white with an 8-point margin.
// The widget takes the sheet's size.
class MascotStripView : public QWidget {
    Q_OBJECT

public:
    explicit MascotStripView(QList<double> times, QWidget* parent = nullptr);

    const QList<double>& times() const { return m_times; }
    QSize sizeHint() const override;

    static constexpr int perRow = 8;
    static constexpr QSize frameSize{172, 226};

    static QString caption(double t);
    // Where the figure of frame i is drawn, and the line of its caption.
    QRect frameRect(int i) const;
    QRect captionRect(int i) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QList<double> m_times;
    QFont m_captionFont;
    int m_captionHeight;
};
