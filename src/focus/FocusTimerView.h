#pragma once

#include <QWidget>
#include <functional>

class EffortStore;
class FocusTimerModel;
class PillButton;
class QLabel;
class SymbolLabel;

// The whole focus timer screen: a header and the content of the model's step
// (the first-run questions, the setup, the running clock, the result). It
// stores nothing itself; every choice goes through the model.
class FocusTimerView : public QWidget {
    Q_OBJECT
public:
    FocusTimerView(FocusTimerModel* model, EffortStore* efforts, std::function<void()> close,
                   QWidget* parent = nullptr);

    FocusTimerModel* model() const { return m_model; }
    SymbolLabel* headerLabel() const { return m_header; }
    PillButton* closeButton() const { return m_close; }
    // The current step's widget: FocusRoleStep, FocusStyleStep, FocusSetupStep,
    // FocusRunningStep, or the scroll view that holds the FocusResultStep.
    QWidget* stepContent() const { return m_step; }
    bool copied() const { return m_copied; }

private:
    void rebuild();
    void refreshHeader();

    FocusTimerModel* m_model;
    EffortStore* m_efforts;
    std::function<void()> m_closeAction;
    bool m_copied = false;
    SymbolLabel* m_header;
    PillButton* m_close;
    QWidget* m_stepHost;
    QWidget* m_step = nullptr;
};
