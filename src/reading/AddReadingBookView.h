#pragma once

#include "reading/ReadingRecords.h"

#include <QWidget>
#include <functional>
#include <optional>

class PillButton;
class QLabel;
class QLineEdit;
class ReadingLog;

// The form that puts a new book into the library, or offers the book the
// typed title already names. Its host shows it in place of its own content
// and hides it again from cancel and added.
class AddReadingBookView : public QWidget {
    Q_OBJECT
public:
    AddReadingBookView(ReadingLog* log, std::function<void()> cancel, std::function<void(ReadingBook)> added,
                       QWidget* parent = nullptr);

    void save();

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* authorField() const { return m_author; }
    QLineEdit* pagesField() const { return m_pages; }
    PillButton* saveButton() const { return m_save; }
    std::optional<QString> error() const;
    QString notice() const;
    bool fieldsShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<ReadingBook> existing() const;
    void refresh();
    void setError(const std::optional<QString>& error);

    ReadingLog* m_log;
    std::function<void()> m_cancel;
    std::function<void(ReadingBook)> m_added;
    QLineEdit* m_title;
    QLineEdit* m_author;
    QLineEdit* m_pages;
    QWidget* m_fields;
    QLabel* m_notice;
    QLabel* m_error;
    PillButton* m_save;
};
