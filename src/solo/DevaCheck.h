#pragma once

#include "kit/WaveStyle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

struct Inspiration;
class QLabel;

// One of the four conditions of deva offered before a solo run.
struct DevaCheck {
    QString id;
    // May hold a line break.
    QString name;
    QString question;
    QString symbol;
    quint32 tint;

    static const QList<DevaCheck>& all();
    static const QStringList& principles();
    // The name on one line, ": " and the question.
    QString tooltip() const;
};

// One condition as a tile to tick. The owner keeps what is ticked: a click
// only calls toggle, and the owner builds the tile again.
class DevaCheckTile : public PlainButton {
    Q_OBJECT

public:
    DevaCheckTile(const DevaCheck& check, bool on, std::function<void()> toggle, QWidget* parent = nullptr);

    const DevaCheck& check() const { return m_check; }
    bool isOn() const { return m_on; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DevaCheck m_check;
    bool m_on;
};

// The card "MYŚL NA TO ZADANIE" with one story's lesson; "Inna" pages to the
// next story when the owner gives a next action.
class InspirationQuote : public QWidget {
    Q_OBJECT

public:
    InspirationQuote(const Inspiration& item, std::function<void()> next, QWidget* parent = nullptr);

    static QString quoteText(const Inspiration& item);
    static QString sourceText(const Inspiration& item);
    PillButton* nextButton() const { return m_next; }
    QLabel* quote() const { return m_quote; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PillButton* m_next = nullptr;
    QLabel* m_quote = nullptr;
};
