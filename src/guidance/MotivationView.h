#pragma once

#include "guidance/MotivationLibrary.h"
#include "kit/DevaVocabulary.h"

#include <QWidget>
#include <functional>

class PageStack;
class QLabel;

// One motivation thought as a card: the kind line, the paraphrase, the
// concept with its sources and chapter, the business lens and the comment.
// Compact makes type and spacing smaller; the lens block shows only when
// asked for and when the item has a business text.
class MotivationCard : public QWidget {
    Q_OBJECT

public:
    MotivationCard(const MotivationItem& item, bool compact, bool showLens, QWidget* parent = nullptr);

    const MotivationItem& item() const { return m_item; }
    bool compact() const { return m_compact; }
    bool showsLens() const { return m_showLens; }

    static QString kindLine(const MotivationItem& item);
    static QString metaLine(const MotivationItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MotivationItem m_item;
    bool m_compact;
    bool m_showLens;
};

// "INSPIRACJA": the motivation library's current thought on the wave, with
// "Inna myśl" for another one and "Robię challenge" to go on to a task.
class MotivationView : public QWidget {
    Q_OBJECT

public:
    MotivationView(MotivationLibrary* library, DevaState state, std::function<void()> back,
                   std::function<void()> challenge, std::function<void()> close, QWidget* parent = nullptr);

    DevaState state() const { return m_state; }
    // The card shown, none when the library has no current item.
    MotivationCard* card() const;

private:
    void showCurrent(bool animated);

    MotivationLibrary* m_library;
    DevaState m_state;
    std::function<void()> m_back;
    std::function<void()> m_challenge;
    std::function<void()> m_close;
    PageStack* m_cards = nullptr;
    bool m_drawing = false;
};
