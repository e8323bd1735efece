#pragma once

#include "kit/Binding.h"
#include "platform/Clock.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class GuardedNav;
class PillButton;
class QLabel;
class QPlainTextEdit;
class ReflectionModel;

// The untimed writing page after a meditation: a header with the live word
// count, the paper, and burn or save. It saves only with text and burns with
// text only after its own question.
class ReflectionView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> save;
        std::function<void()> burn;
        std::function<void()> back;
        std::function<void()> close;
    };

    // clock nullptr: the process-wide clock, for the delayed focus.
    ReflectionView(Binding<QString> text, Actions actions, Clock* clock = nullptr, QWidget* parent = nullptr);
    ~ReflectionView() override;

    // The delay after which the writing area takes the keyboard.
    static constexpr double focusDelay = 0.3;

    // The text, trimmed of white space and newlines, is not empty.
    bool hasText() const;
    bool confirmingBurn() const { return m_confirmBurn; }
    // Call after the bound text changed from outside.
    void textChanged();

    GuardedNav* nav() const { return m_nav; }
    QLabel* wordCount() const { return m_words; }
    QPlainTextEdit* editor() const { return m_edit; }
    PillButton* burnButton() const { return m_burn; }
    PillButton* saveButton() const { return m_save; }
    PillButton* confirmBurnButton() const { return m_confirmBurnButton; }
    PillButton* keepButton() const { return m_keep; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    Binding<QString> m_text;
    Actions m_actions;
    Clock* m_clock;
    bool m_confirmBurn = false;
    bool m_pushing = false;
    std::unique_ptr<Clock::Timer> m_focus;

    GuardedNav* m_nav;
    QLabel* m_words;
    QPlainTextEdit* m_edit;
    QWidget* m_normalRow;
    QWidget* m_confirmRow;
    PillButton* m_burn;
    PillButton* m_save;
    PillButton* m_confirmBurnButton;
    PillButton* m_keep;
};

// The editor on the deva wave, bound to the one reflection model.
class ReflectionHost : public QWidget {
    Q_OBJECT
public:
    ReflectionHost(ReflectionModel* model, std::function<void()> save, std::function<void()> burn,
                   std::function<void()> back, std::function<void()> close, Clock* clock = nullptr,
                   QWidget* parent = nullptr);

    ReflectionView* view() const { return m_view; }

private:
    ReflectionView* m_view;
};
