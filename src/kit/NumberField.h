#pragma once

#include "kit/Binding.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

// Lets a decimal field edit a whole number: writing rounds halves away from zero.
Binding<double> asDouble(Binding<int> value);

struct NumberFieldOptions {
    QString placeholder;
    bool decimal = false;
    qreal size = 17;
    qreal width = 58;
    std::optional<QString> unit;
};

// The small numeric input of the setup screens: digits only (and a comma or
// point in decimal mode), at most seven characters, large bold digits on a
// faint rounded background, an optional unit after it.
class NumberField : public QWidget {
    Q_OBJECT

public:
    explicit NumberField(Binding<double> value, const NumberFieldOptions& options = NumberFieldOptions(),
                         QWidget* parent = nullptr);

    QString text() const;
    QLineEdit* input() const { return m_input; }
    QLabel* unitLabel() const { return m_unit; }

    // Call after changing the bound value from outside: the text follows it
    // unless it already means that value.
    void refresh();

    // The display text of a number; empty for zero, negative or non-finite.
    static QString format(double value, bool decimal);
    // The number a text means (comma or point as separator); 0 when it means none.
    static double number(const QString& text);
    // The allowed characters of text, at most seven.
    static QString clean(const QString& text, bool decimal);

    static constexpr int maxLength = 7;

private:
    void textEdited(const QString& text);

    Binding<double> m_value;
    NumberFieldOptions m_options;
    QLineEdit* m_input;
    QLabel* m_unit = nullptr;
};
