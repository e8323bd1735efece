#pragma once

#include <QWidget>
#include <functional>

class PillButton;

// A trash button that asks in place: "Usuń" and "Anuluj" take its spot until
// one of them is chosen. The owner keeps which button is confirming.
class DeleteButton : public QWidget {
    Q_OBJECT

public:
    DeleteButton(bool confirming, std::function<void()> ask, std::function<void()> cancel,
                 std::function<void()> remove, QWidget* parent = nullptr);

    bool confirming() const { return m_confirming; }
    void setConfirming(bool confirming);

    PillButton* trashButton() const { return m_trash; }
    PillButton* deleteButton() const { return m_delete; }
    PillButton* cancelButton() const { return m_cancel; }

private:
    bool m_confirming;
    PillButton* m_trash;
    PillButton* m_delete;
    PillButton* m_cancel;
};
