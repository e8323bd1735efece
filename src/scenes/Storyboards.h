#pragma once

#include "scenes/StreetScene.h"

#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

// Render-only pictures of the opening and of the companion's scene at fixed
// moments, drawn with the live drawings; never shown in a window.

// A column of captioned frames: the sea at five times, the ride after
// "Tak", the street after "Nie" and after an aura click, and a row of the
// wave morph's steps.
class OpeningStripView : public QWidget {
    Q_OBJECT
public:
    struct StreetFrame {
        QString caption;
        StreetKind kind;
        double s;
    };

    OpeningStripView(QWidget* parent = nullptr);

    QList<double> taus() const { return m_taus; }
    static QList<double> rideTimes();
    static QList<double> morphSteps();
    // For a street 960 points wide.
    static QVector<StreetFrame> streetFrames();
    static QSize frameSize() { return {960, 600}; }

private:
    QList<double> m_taus{1.6, 2.5, 2.8, 3.0, 3.6};
};

// Seven captioned frames side by side: the run, the take-off, the freeze
// with its poll, the ride after "Tak", the cord at two moments and the
// ghost with its light strip.
class SceneStripView : public QWidget {
    Q_OBJECT
public:
    explicit SceneStripView(QWidget* parent = nullptr);
    static QStringList captions();
};
