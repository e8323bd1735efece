#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class Chip;
class MeditationLog;
class MeditationModel;
class NumberField;
class PillButton;
class QLabel;
class QVBoxLayout;
class SoundRow;
class ToggleRow;

// The meditation setup: length, sound, breathing pattern, interval bell and
// the hidden clock, the summary of saved meditations, the bell previews and
// the start. Every control writes straight into the model, which keeps each
// choice in the user defaults; the screen keeps nothing of its own.
class MeditationSetupView : public QWidget {
    Q_OBJECT
public:
    MeditationSetupView(MeditationModel* model, MeditationLog* log, std::function<void()> back,
                        std::function<void()> start, std::function<void()> close, QWidget* parent = nullptr);

    static constexpr int lengths[] = {5, 10, 15, 20, 30};
    static constexpr int bells[] = {0, 5, 10};

    const QList<Chip*>& lengthChips() const { return m_lengthChips; }
    NumberField* minutesField() const { return m_minutesField; }
    // The track rows in playlist order, then the silence row.
    const QList<SoundRow*>& soundRows() const { return m_soundRows; }
    const QList<Chip*>& patternChips() const { return m_patternChips; }
    QLabel* patternHint() const { return m_hint; }
    const QList<Chip*>& bellChips() const { return m_bellChips; }
    PillButton* startBellButton() const { return m_startBell; }
    PillButton* endBellButton() const { return m_endBell; }
    ToggleRow* hideClockRow() const { return m_hideClock; }
    QLabel* summaryLabel() const { return m_summary; }
    PillButton* startButton() const { return m_start; }

private:
    void rebuildSounds();
    void refresh();

    MeditationModel* m_model;
    MeditationLog* m_log;
    std::function<void()> m_back;
    std::function<void()> m_startAction;
    std::function<void()> m_close;

    QList<Chip*> m_lengthChips;
    NumberField* m_minutesField;
    QVBoxLayout* m_soundList;
    QList<SoundRow*> m_soundRows;
    QStringList m_soundFiles; // per row; empty for silence
    QList<Chip*> m_patternChips;
    QLabel* m_hint;
    QList<Chip*> m_bellChips;
    PillButton* m_startBell;
    PillButton* m_endBell;
    ToggleRow* m_hideClock;
    QLabel* m_summary;
    PillButton* m_start;
};
