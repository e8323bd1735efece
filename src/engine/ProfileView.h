#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class BackButton;
class ChallengeStore;
class Chip;
class GrowingTextEdit;
class PillButton;
class QLineEdit;
class SymbolLabel;
class WaveCard;
struct RoleOption;

// The two-step work profile: the role at work, then the area, the skill, the
// time for a session and what is hard right now. Edits go into the store's
// profile at once; only done makes them last (its owner saves).
class ProfileView : public QWidget {
    Q_OBJECT

public:
    ProfileView(ChallengeStore* store, std::function<void()> done, std::function<void()> close,
                std::function<void()> back = {}, QWidget* parent = nullptr);

    int step() const { return m_step; }
    void setStep(int step);

    // The role whose areas the details step offers: the profile's, or "Inna rola".
    static const RoleOption& currentRole(const QString& roleId);

    SymbolLabel* stepLabel() const { return m_stepLabel; }
    BackButton* backButton() const { return m_back; }
    PillButton* closeButton() const { return m_close; }
    QList<WaveCard*> roleCards() const { return m_roleCards; }
    QLineEdit* areaField() const { return m_area; }
    QList<Chip*> areaChips() const { return m_areaChips; }
    QList<Chip*> skillChips() const { return m_skillChips; }
    QList<Chip*> minuteChips() const { return m_minuteChips; }
    GrowingTextEdit* situationField() const { return m_situation; }
    PillButton* saveButton() const { return m_save; }
    PillButton* roleButton() const { return m_roleButton; }

    static constexpr int minuteChoices[] = {15, 30, 60, 90};

private:
    void buildStep();
    QWidget* buildRoleStep();
    QWidget* buildDetailsStep();
    void refresh();

    ChallengeStore* m_store;
    std::function<void()> m_done;
    std::function<void()> m_closeAction;
    std::function<void()> m_backAction;
    int m_step;
    QString m_builtRole;

    BackButton* m_back = nullptr;
    SymbolLabel* m_stepLabel = nullptr;
    PillButton* m_close = nullptr;
    QWidget* m_stepHost = nullptr;
    QWidget* m_stepContent = nullptr;
    QList<WaveCard*> m_roleCards;
    QLineEdit* m_area = nullptr;
    QList<Chip*> m_areaChips;
    QList<Chip*> m_skillChips;
    QList<Chip*> m_minuteChips;
    GrowingTextEdit* m_situation = nullptr;
    PillButton* m_save = nullptr;
    PillButton* m_roleButton = nullptr;
};
