#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class PillButton;

struct GuardedNavOptions {
    QString backLabel = QStringLiteral("Wstecz");
    std::optional<QString> confirmBack;
    std::optional<QString> confirmClose;
};

// The top row of the running-session and result screens: back, free middle
// content, close. A button with a question opens an inline strip below the
// row instead of acting at once.
class GuardedNav : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of middle, which may be null.
    GuardedNav(std::function<void()> back, std::function<void()> close, QWidget* middle,
               const GuardedNavOptions& options = GuardedNavOptions(), QWidget* parent = nullptr);

    // Screens decide their questions anew as they change.
    void setConfirmBack(const std::optional<QString>& question);
    void setConfirmClose(const std::optional<QString>& question);

    enum Pending { backQuestion = 0, closeQuestion = 1 };
    std::optional<int> pending() const { return m_pending; }

    PillButton* backButton() const { return m_back; }
    PillButton* closeButton() const { return m_close; }

private:
    void tapBack();
    void tapClose();
    void refreshStrip();

    std::function<void()> m_backAction;
    std::function<void()> m_closeAction;
    GuardedNavOptions m_options;
    std::optional<int> m_pending;

    PillButton* m_back;
    PillButton* m_close;
    QWidget* m_strip;
    QLabel* m_question;
    PillButton* m_confirm;
};

// The plain back button of the other screens' headers; without an action it
// is hidden and takes no room.
class BackButton : public QWidget {
    Q_OBJECT

public:
    explicit BackButton(std::function<void()> action = {}, QWidget* parent = nullptr);

    void setAction(std::function<void()> action);
    PillButton* button() const { return m_button; }

private:
    std::function<void()> m_action;
    PillButton* m_button;
    bool m_hiddenForNoAction = false;
};

// The cream "chevron.left" capsule shared by both back buttons.
PillButton* makeBackCapsule(const QString& label, QWidget* parent);
