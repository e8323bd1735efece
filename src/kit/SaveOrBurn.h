#pragma once

#include "kit/ResultChoice.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class PillButton;
class SymbolLabel;

// Texts each result screen may replace.
struct SaveOrBurnTexts {
    QString title = QStringLiteral("ZAPISAĆ TEN WYNIK?");
    QString hint = QStringLiteral("Zapisz: trafi do historii i „Twoich dokonań” · Spal: nic się nie zapisze "
                                  "(np. włączone na próbę)");
    QString savedText = QStringLiteral("Zapisano.");
    QString burnedText = QStringLiteral("Spalone. Nic nie zostało zapisane.");
    QString saveLabel = QStringLiteral("Zapisz · polecane");
};

// The deciding block of a result screen: save, or burn after an inline
// confirmation. It shows the owner's choice and never changes it.
class SaveOrBurn : public QWidget {
    Q_OBJECT

public:
    SaveOrBurn(ResultChoice choice, std::function<void()> save, std::function<void()> burn,
               const SaveOrBurnTexts& texts = SaveOrBurnTexts(), QWidget* parent = nullptr);

    ResultChoice choice() const { return m_choice; }
    void setChoice(ResultChoice choice);
    // Extra content under the saved line, shown only once saved; takes ownership.
    void setSavedExtra(QWidget* extra);

    bool confirmingBurn() const { return m_confirmBurn; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ResultChoice m_choice;
    std::function<void()> m_save;
    std::function<void()> m_burn;
    bool m_confirmBurn = false;

    QWidget* m_buttons;
    QWidget* m_confirm;
    QLabel* m_hint;
    SymbolLabel* m_saved;
    SymbolLabel* m_burned;
    QWidget* m_extra = nullptr;
};
