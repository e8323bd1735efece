#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class EffortStore;
class FocusTimerModel;
class PillButton;
class QLabel;
class SaveOrBurn;

// The medal disc of a race's rank.
class MedalDisc : public QWidget {
    Q_OBJECT
public:
    explicit MedalDisc(qint64 rank, QWidget* parent = nullptr);
    qint64 rank() const { return m_rank; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_rank;
};

// How the stopped attempt went: a race's medal, time, tiles and last races,
// or a zone's or steps' headline and sentence; then the engine's insight,
// save or burn, and the row of "Jeszcze raz", sharing and finishing.
class FocusResultStep : public QWidget {
    Q_OBJECT
public:
    // copied and setCopied keep the share button's state with the screen.
    FocusResultStep(FocusTimerModel* model, EffortStore* efforts, std::function<bool()> copied,
                    std::function<void()> setCopied, QWidget* parent = nullptr);

    QLabel* headline() const { return m_headline; }
    MedalDisc* medal() const { return m_medal; }
    // (label, value) of each tile, as shown: the label in upper case.
    QList<QPair<QString, QString>> tiles() const;
    QWidget* attemptsCard() const { return m_attempts; }
    QLabel* sentence() const { return m_sentence; }
    QWidget* insightCard() const { return m_insight; }
    SaveOrBurn* saveOrBurn() const { return m_saveOrBurn; }
    QWidget* pillRow() const { return m_pills; }
    PillButton* againButton() const { return m_again; }
    PillButton* shareButton() const { return m_share; }
    PillButton* finishButton() const { return m_finish; }

private:
    void buildRace(QWidget* box);
    void buildOther(QWidget* box);
    void refreshStore();
    void refreshInsight();
    void refreshChoice();

    FocusTimerModel* m_model;
    EffortStore* m_efforts;
    std::function<bool()> m_copied;
    std::function<void()> m_setCopied;
    QLabel* m_headline = nullptr;
    MedalDisc* m_medal = nullptr;
    QWidget* m_tiles = nullptr;
    QWidget* m_attemptsHost = nullptr;
    QWidget* m_attempts = nullptr;
    QLabel* m_sentence = nullptr;
    QWidget* m_insightHost = nullptr;
    QWidget* m_insight = nullptr;
    SaveOrBurn* m_saveOrBurn = nullptr;
    QWidget* m_pills = nullptr;
    PillButton* m_again = nullptr;
    PillButton* m_share = nullptr;
    PillButton* m_finish = nullptr;
};
