/*
 * Declares the widget that fills in a SoloTimerModel before a run and holds its own set of ticked
 * condition ids. Model and history are kept as plain pointers and the music as a reference, so all
 * three have to stay alive while the view is in use. The accessors hand out raw pointers to
 * controls the view goes on using, so a caller may read or drive them but must not delete them.
 */
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

// Pointers and references need only these names; code that calls into a returned control must
// include that control's own header.
class Chip;
class DevaCheckTile;
class InspirationQuote;
class MotivationLibrary;
class NumberField;
class PillButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SoloHistory;
class SoloTimerModel;
class WritingMusic;

// Prepares one solo task: its name, the record to beat, the conditions of
// deva, the planned minutes and the music. Every control writes straight into
// the shared model; Start only calls the owner. The ticked conditions live
// here alone and are stored nowhere.
class SoloSetupView : public QWidget {
    Q_OBJECT

public:
    SoloSetupView(SoloTimerModel* model, MotivationLibrary* library, SoloHistory* history,
                  std::function<void()> back, std::function<void()> start, std::function<void()> close,
                  const QSet<QString>& initialChecks = {}, QWidget* parent = nullptr);

    static bool hasMore(const SoloTimerModel& model);
    // "Do pobicia: 12:34 · 3 razy".
    static QString recordLine(double best, int count);
    // Returned by reference, so the list has to outlive the call; a local list would leave the
    // caller with a dangling reference.
    static const QList<int>& minuteChoices();

    bool canStart() const;
    // This is the live set, which changes with later ticks; copy it to keep a snapshot.
    const QSet<QString>& checks() const { return m_checks; }
    QString counterText() const;

    QLineEdit* taskField() const { return m_task; }
    PillButton* startButton() const { return m_start; }
    NumberField* minutesField() const { return m_minutes; }
    PillButton* minusButton() const { return m_minus; }
    PillButton* plusButton() const { return m_plus; }
    PillButton* musicBox() const { return m_musicBox; }
    const QList<Chip*>& minuteChips() const { return m_minuteChips; }
    const QList<PillButton*>& trackChips() const { return m_trackChips; }
    const QList<DevaCheckTile*>& tiles() const { return m_tiles; }
    InspirationQuote* quote() const { return m_quote; }
    QLabel* counter() const { return m_counter; }
    // The record block's lines as shown; empty without a record.
    QStringList recordTexts() const;
    QWidget* recordBlock() const { return m_recordBlock; }

protected:
    // Qt can send this more than once in a widget's life, so the handler has to cope with repeats.
    void showEvent(QShowEvent* event) override;

private:
    void submit();
    void toggle(const QString& id);
    void refresh();
    void rebuildQuote();
    void rebuildMusic();
    QString musicSignature() const;
    void rebuildRecord();
    void rebuildTiles();

    SoloTimerModel* m_model;
    SoloHistory* m_history;
    WritingMusic& m_music;
    std::function<void()> m_startAction;
    QSet<QString> m_checks;
    QSet<QString> m_initialChecks;
    bool m_shownOnce = false;

    QVBoxLayout* m_quoteBox = nullptr;
    InspirationQuote* m_quote = nullptr;
    // Starts outside the positions 0 to 7 that SoloTimerModel::inspirations() lists.
    int m_quoteShown = -1;
    QHBoxLayout* m_musicRow = nullptr;
    PillButton* m_musicBox = nullptr;
    QList<PillButton*> m_trackChips;
    QString m_musicShown;
    QLabel* m_motto = nullptr;
    QLineEdit* m_task = nullptr;
    QVBoxLayout* m_recordBox = nullptr;
    QWidget* m_recordBlock = nullptr;
    QString m_recordShown;
    QLabel* m_counter = nullptr;
    QHBoxLayout* m_tileRow = nullptr;
    QList<DevaCheckTile*> m_tiles;
    PillButton* m_minus = nullptr;
    PillButton* m_plus = nullptr;
    NumberField* m_minutes = nullptr;
    QList<Chip*> m_minuteChips;
    PillButton* m_start = nullptr;
};
