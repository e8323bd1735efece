/*
 * Asks for a title and, optionally, an author and a page count, then either adds a new book to the
 * log or hands back the stored book with that title. Each change of the title or of the log runs
 * refresh(), which looks the title up through existing() and switches the form between adding and
 * choosing. save() makes the same lookup again, so it acts on the log as it is at that moment. The
 * outcome leaves through the two callbacks, either of which may be empty, and a refused entry
 * stays in the form with an error below it.
 */
#include "reading/AddReadingBookView.h"

#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/WaveStyle.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingParts.h"
#include "reading/ReadingTexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

// The returned box owns the caption and the line edit through its layout, so the pointer written
// to edit is good only as long as the box lives.
QWidget* field(const QString& label, const QString& hint, QLineEdit** edit) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(WaveStyle::label(label, textFont(12, QFont::DemiBold), Color::devaCream()));
    *edit = new ReadingUi::RoundedField(hint, 14, Color::devaCream());
    (*edit)->setAccessibleName(label);
    column->addWidget(*edit);
    return box;
}

} // namespace

AddReadingBookView::AddReadingBookView(ReadingLog* log, std::function<void()> cancel,
                                       std::function<void(ReadingBook)> added, QWidget* parent)
    : QWidget(parent)
    , m_log(log)
    , m_cancel(std::move(cancel))
    , m_added(std::move(added)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(13);
    column->addWidget(new BackButton([this] {
                          if (m_cancel)
                              m_cancel();
                      }),
                      0, Qt::AlignLeft);
    column->addWidget(WaveStyle::label(QStringLiteral("Dodaj książkę"),
                                       textFont(26, QFont::Bold, Design::serif), Qt::white));
    column->addWidget(field(QStringLiteral("Tytuł"), QStringLiteral("Wpisz tytuł książki"), &m_title));
    m_title->setObjectName(QStringLiteral("title"));

    // Author and page count share one container, so refresh() can hide both together when the
    // title names a known book.
    m_fields = new QWidget;
    auto* fields = new QVBoxLayout(m_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(13);
    fields->addWidget(
        field(QStringLiteral("Autor (opcjonalnie)"), QStringLiteral("Imię i nazwisko"), &m_author));
    fields->addWidget(
        field(QStringLiteral("Liczba stron (opcjonalnie)"), QStringLiteral("np. 320"), &m_pages));
    m_author->setObjectName(QStringLiteral("author"));
    m_pages->setObjectName(QStringLiteral("pages"));
    m_fields->setMaximumWidth(240);
    column->addWidget(m_fields);

    m_notice = ReadingUi::wrapped(QString(), textFont(12), Color::devaCream());
    m_notice->setObjectName(QStringLiteral("notice"));
    column->addWidget(m_notice);
    m_error = ReadingUi::wrapped(QString(), textFont(12, QFont::DemiBold), Color::warning());
    m_error->setObjectName(QStringLiteral("error"));
    m_error->hide();
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_save = ReadingUi::capsule(QString(), QString(), 13, QFont::Bold, Color::oceanInk(), Color::winGold(),
                                15, 8, [this] { save(); });
    m_save->setObjectName(QStringLiteral("save"));
    buttons->addWidget(m_save);
    auto* cancelButton = new PillButton(
        QStringLiteral("Anuluj"),
        PillButton::capsuleLook(textFont(13, QFont::DemiBold), Color::devaCream(), Qt::transparent, 4, 8));
    cancelButton->setObjectName(QStringLiteral("cancel"));
    cancelButton->setAction([this] {
        if (m_cancel)
            m_cancel();
    });
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);

    // Return in any of the three fields saves just as the button does, so save() has to check the
    // title itself.
    for (QLineEdit* edit : {m_title, m_author, m_pages})
        connect(edit, &QLineEdit::returnPressed, this, &AddReadingBookView::save);
    // Only the title decides between adding and choosing, so it alone triggers refresh(); editing
    // the page count just clears the last error.
    connect(m_title, &QLineEdit::textChanged, this, [this] {
        setError(std::nullopt);
        refresh();
    });
    connect(m_pages, &QLineEdit::textChanged, this, [this] { setError(std::nullopt); });
    connect(m_log, &ReadingLog::changed, this, &AddReadingBookView::refresh);
    // The notice and the save button were made without text; this first call fills in the button
    // and hides the notice.
    refresh();
}

void AddReadingBookView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus is set once control is back in the event loop, after the show event is done. With the
    // field as the timer's context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_title, [title = m_title] { title->setFocus(Qt::OtherFocusReason); });
}

// Returns a copy of the first book whose title ReadingTitle::same() accepts; a blank title matches
// nothing.
std::optional<ReadingBook> AddReadingBookView::existing() const {
    const QString title = ReadingTitle::trimmed(m_title->text());
    if (title.isEmpty())
        return std::nullopt;
    for (const ReadingBook& b : m_log->books())
        if (ReadingTitle::same(b.title, title))
            return b;
    return std::nullopt;
}

std::optional<QString> AddReadingBookView::error() const {
    // isHidden() reflects the label's own state, so the answer is right even while the whole form
    // is off screen.
    if (m_error->isHidden())
        return std::nullopt;
    return m_error->text();
}

QString AddReadingBookView::notice() const {
    return m_notice->isHidden() ? QString() : m_notice->text();
}

bool AddReadingBookView::fieldsShown() const {
    return !m_fields->isHidden();
}

void AddReadingBookView::setError(const std::optional<QString>& error) {
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void AddReadingBookView::refresh() {
    const auto book = existing();
    m_fields->setVisible(!book);
    m_notice->setVisible(book.has_value());
    if (book)
        m_notice->setText(QStringLiteral("„") + book->title +
                          QStringLiteral("” jest już w Twoich książkach."));
    m_save->setText(book ? QStringLiteral("Wybierz książkę") : QStringLiteral("Dodaj do biblioteki"));
    // The current look is changed and put back, so everything but the symbol stays as the
    // constructor set it.
    PillButton::Look look = m_save->look();
    look.symbol = book ? QStringLiteral("checkmark") : QStringLiteral("plus");
    m_save->setLook(look);
    WaveStyle::setEnabledLook(m_save, !ReadingTitle::trimmed(m_title->text()).isEmpty());
}

void AddReadingBookView::save() {
    const QString title = ReadingTitle::trimmed(m_title->text());
    if (title.isEmpty())
        return;
    // A known book is passed on unchanged: whatever was typed as author or page count before the
    // fields were hidden is ignored.
    if (const auto book = existing()) {
        if (m_added)
            m_added(*book);
        return;
    }
    // No value means the text cannot be used as a page count, and the log is left untouched.
    const auto pages = ReadingTexts::pageCount(m_pages->text());
    if (!pages) {
        setError(QStringLiteral("Podaj dodatnią liczbę stron albo zostaw to pole puste."));
        return;
    }
    // The error is tested before the book is read, because result.book is dereferenced only on
    // success.
    const AddedBook result = m_log->addBook(title, m_author->text(), *pages);
    if (result.error) {
        setError(result.error->description());
        return;
    }
    if (m_added)
        m_added(*result.book);
}
