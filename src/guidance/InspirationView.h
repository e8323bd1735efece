#pragma once

#include "guidance/Inspiration.h"

#include <QList>
#include <QWidget>
#include <functional>

class PageStack;
class PillButton;
class QLabel;

// The inspiration stories, one card at a time, paged with the dots, the
// previous button and "Następna", all three going round the table.
class InspirationView : public QWidget {
    Q_OBJECT

public:
    // A start outside the table is held to its nearest end.
    InspirationView(std::function<void()> back, std::function<void()> close, int index = 0,
                    QWidget* parent = nullptr);

    int index() const { return m_index; }
    const Inspiration& item() const { return Inspiration::all().at(m_index); }
    QString counter() const;

    // The card now shown, and the pager's controls.
    QWidget* card() const;
    const QList<PillButton*>& dots() const { return m_dots; }
    PillButton* previousButton() const { return m_previous; }
    PillButton* nextButton() const { return m_next; }

    static QString footnote();

private:
    void go(int index);
    QWidget* buildCard(const Inspiration& item) const;
    void refresh();

    std::function<void()> m_back;
    std::function<void()> m_close;
    int m_index;
    QLabel* m_counter = nullptr;
    PageStack* m_cards = nullptr;
    QList<PillButton*> m_dots;
    PillButton* m_previous = nullptr;
    PillButton* m_next = nullptr;
};
