#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class ChallengeStore;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The challenge generator's settings: the remote-model switch, the API key in
// the keyring, the daily budget with today's spending, and the work profile.
// Values live in the store; the view keeps only the key being typed and the
// last status message.
class ChallengeSettingsView : public QWidget {
    Q_OBJECT

public:
    ChallengeSettingsView(ChallengeStore* store, std::function<void()> editProfile,
                          QWidget* parent = nullptr);

    static constexpr int width = 460;
    static constexpr int height = 520;

    const QString& message() const { return m_message; }
    const QString& keyInput() const { return m_keyInput; }
    // A save or a delete waits for the keyring.
    bool keyBusy() const { return m_keyBusy; }

    // The profile line: role label and area, or "Brak profilu".
    static QString profileSummary(const ChallengeStore& store);
    static QString spendingText(double spentToday);
    // Blanks and tabs trimmed from both ends; line breaks stay.
    static QString withoutHorizontalSpace(const QString& text);

    QCheckBox* llmSwitch() const { return m_switch; }
    QLineEdit* keyField() const { return m_keyField; }
    QPushButton* saveKeyButton() const { return m_saveKey; }
    QPushButton* deleteKeyButton() const { return m_deleteKey; }
    QWidget* storedKeyRow() const { return m_storedRow; }
    QDoubleSpinBox* budgetField() const { return m_budget; }
    QLabel* spendingLabel() const { return m_spending; }
    QLabel* profileLabel() const { return m_profile; }
    QPushButton* editProfileButton() const { return m_editProfile; }
    QLabel* messageLabel() const { return m_messageLabel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void saveKey();
    void deleteKey();
    void setKeyBusy(bool busy);
    void setMessage(const QString& message);
    void refresh();

    ChallengeStore* m_store;
    std::function<void()> m_editProfileAction;
    QString m_keyInput;
    QString m_message;
    bool m_keyBusy = false;

    QCheckBox* m_switch = nullptr;
    QWidget* m_storedRow = nullptr;
    QWidget* m_entryRows = nullptr;
    QLineEdit* m_keyField = nullptr;
    QPushButton* m_saveKey = nullptr;
    QPushButton* m_deleteKey = nullptr;
    QDoubleSpinBox* m_budget = nullptr;
    QLabel* m_spending = nullptr;
    QLabel* m_profile = nullptr;
    QPushButton* m_editProfile = nullptr;
    QLabel* m_messageLabel = nullptr;
};
