/*
 * Shows a reading library as one of three stacked faces: a filtered list of book cards, one book's
 * detail, or the form for adding a book. The face is not stored but derived in face() from which
 * child widgets exist and whether the selected book is still in the log; refresh() then brings the
 * stack in line. Edits go to the ReadingLog, whose changed signal raises a version counter and
 * calls refresh(), so the list follows the log. Cards are rebuilt only when the version, filter or
 * books differ from the last build.
 */
#include "reading/BookLibraryView.h"

#include "kit/DeleteButton.h"
#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/TextTime.h"
#include "kit/WaveBlocks.h"
#include "platform/FileViewer.h"
#include "platform/Symbols.h"
#include "reading/AddReadingBookView.h"
#include "reading/ReadingLog.h"
#include "reading/ReadingParts.h"
#include "reading/ReadingTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

constexpr qreal symbolScale = 1.2;

// A book of the list, painted whole so that a long library stays light.
class LibraryCard : public PlainButton {
public:
    // Summed up by rebuildCards() beforehand, so that painting never has to query the log.
    struct Figures {
        qint64 sessions = 0;
        qint64 pages = 0;
        double seconds = 0;
        qint64 thoughts = 0;
    };

    // The card keeps its own copies of the book and figures. It does not follow later changes in
    // the log; a change shows only once rebuildCards() replaces the card.
    LibraryCard(const ReadingBook& book, const Figures& figures, std::function<void()> open)
        : PlainButton(std::move(open))
        , m_book(book)
        , m_figures(figures) {
        setObjectName(QStringLiteral("book:") + book.title);
        setAccessibleName(book.title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(cardHeight);
    }

    QSize sizeHint() const override { return {400, cardHeight}; }
    QSize minimumSizeHint() const override { return {200, cardHeight}; }

    // The four figures of the bottom line, in order.
    QStringList figureTexts() const {
        // The order must match the symbols list in paintEvent(), which pairs the two by index.
        // plural() gets the three forms Polish needs, as in 1 sesja, 2 sesje, 5 sesji; for
        // thoughts the last two are the same word.
        return {QStringLiteral("%1 %2")
                    .arg(m_figures.sessions)
                    .arg(plural(m_figures.sessions, QStringLiteral("sesja"), QStringLiteral("sesje"),
                                QStringLiteral("sesji"))),
                QStringLiteral("%1 str.").arg(m_figures.pages), clockText(m_figures.seconds),
                QStringLiteral("%1 %2")
                    .arg(m_figures.thoughts)
                    .arg(plural(m_figures.thoughts, QStringLiteral("myśl"), QStringLiteral("myśli"),
                                QStringLiteral("myśli")))};
    }

    // Fixed, although paintEvent() places its rows from font metrics. The gaps above and between
    // the rows take 14 + 8 + 6 + 4 + 8 = 40, which leaves 68 for three lines of text and the
    // bottom margin, so larger fonts need a larger value here.
    static constexpr int cardHeight = 108;

protected:
    // Paints from top to bottom, with y carried from row to row. On the first line the badge is
    // measured first, because its left edge limits the room for title and author.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillPath(WaveStyle::continuousRect(QRectF(rect()), 13), Color::white(0.12));
        const qreal pad = 14;
        const qreal right = width() - pad;
        const bool finished = m_book.finished();

        // The status symbol, the title, the author and the badge on one line.
        const QFont titleFont = textFont(16, QFont::Bold, Design::serif);
        const QFontMetricsF tm(titleFont);
        const qreal lineTop = pad;
        const qreal lineH = tm.height();
        const qreal glyph = 13 * symbolScale;
        Symbols::draw(p, QRectF(pad, lineTop + (lineH - glyph) / 2, glyph, glyph),
                      finished ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("book.fill"),
                      finished ? Color::winGold() : ReadingColors::book(), glyph);
        const QFont badgeFont = textFont(9.5, QFont::Bold, Design::sans, 0.6);
        const QString badge = finished ? QStringLiteral("PRZECZYTANA") : QStringLiteral("W TRAKCIE");
        const QFontMetricsF bm(badgeFont);
        // The capsule is 16 wider and 6 higher than its text, which leaves 8 at each side and 3
        // above and below once the text is centred.
        const QRectF badgeRect(right - bm.horizontalAdvance(badge) - 16,
                               lineTop + (lineH - bm.height() - 6) / 2, bm.horizontalAdvance(badge) + 16,
                               bm.height() + 6);
        p.fillPath(WaveStyle::capsule(badgeRect), finished ? Color::winGold() : Color::white(0.16));
        p.setFont(badgeFont);
        p.setPen(finished ? Color::oceanInk() : Color::devaCream());
        p.drawText(badgeRect, Qt::AlignCenter, badge);

        qreal x = pad + glyph + 8;
        const qreal textRight = badgeRect.left() - 10;
        const QFont authorFont = textFont(11.5);
        const QFontMetricsF am(authorFont);
        // The author gets at most 40% of the room and the title the rest, less a gap of 8. With
        // 300 free and an author 200 wide, the author is cut to 120 and the title may take 172.
        // Without an author the title may use all 300.
        const qreal authorW =
            m_book.author ? std::min(am.horizontalAdvance(*m_book.author), (textRight - x) * 0.4) : 0;
        const qreal titleW =
            std::min(tm.horizontalAdvance(m_book.title), textRight - x - (authorW > 0 ? authorW + 8 : 0));
        p.setFont(titleFont);
        p.setPen(Qt::white);
        const QString title = tm.elidedText(m_book.title, Qt::ElideRight, titleW);
        // One unit wider than the measured text, so that rounding does not clip the last letter.
        p.drawText(QRectF(x, lineTop, titleW + 1, lineH), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (m_book.author && authorW > 0) {
            // Advances by the width of the elided title, not by titleW, so the author follows
            // directly after the visible text.
            x += tm.horizontalAdvance(title) + 8;
            p.setFont(authorFont);
            p.setPen(Color::withOpacity(Color::devaCream(), 0.8));
            // Aligned on the title's baseline.
            p.drawText(QPointF(x, lineTop + tm.ascent()),
                       am.elidedText(*m_book.author, Qt::ElideRight, authorW));
        }

        // The progress bar and its caption.
        qreal y = lineTop + lineH + 8;
        const QRectF track(pad, y, right - pad, 6);
        p.fillPath(WaveStyle::capsule(track), Color::white(0.18));
        // A book without a known length has totalPages 0 and counts as no progress, which also
        // avoids dividing by zero. Page 45 of 180 gives 0.25.
        const double progress =
            m_book.totalPages >= 1 ? double(m_book.currentPage) / double(m_book.totalPages) : 0;
        // The width uses the fraction from GoalBar, while the colour below is chosen from the raw
        // progress.
        const double fraction = GoalBar::fillFraction(progress);
        if (fraction > 0) {
            QRectF fill = track;
            fill.setWidth(track.width() * fraction);
            p.fillPath(WaveStyle::capsule(fill), GoalBar::fillColor(progress));
        }
        y += 6 + 4;
        const QFont small = textFont(11, QFont::Medium);
        const QFontMetricsF sm(small);
        p.setFont(small);
        p.setPen(Color::withOpacity(Color::devaCream(), 0.8));
        p.drawText(QRectF(pad, y, right - pad, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   ReadingTexts::progressCaption(m_book.currentPage, m_book.totalPages));

        // Sessions, pages, time and thoughts, then the chevron.
        y += sm.height() + 8;
        const QFont figures = textFont(11, QFont::DemiBold);
        const QFontMetricsF fm(figures);
        p.setFont(figures);
        x = pad;
        const QStringList texts = figureTexts();
        const QStringList symbols{QStringLiteral("calendar"), QStringLiteral("book.pages"),
                                  QStringLiteral("clock"), QStringLiteral("lightbulb")};
        const QColor ink = Color::withOpacity(Color::devaCream(), 0.8);
        const qreal small_glyph = 11 * symbolScale;
        // Each figure takes its symbol (11 * 1.2 = 13.2), a gap of 4, its text and a gap of 12.
        // Nothing wraps or elides here, so the row relies on the card being wide enough.
        for (int i = 0; i < texts.size(); ++i) {
            Symbols::draw(p, QRectF(x, y + (fm.height() - small_glyph) / 2, small_glyph, small_glyph),
                          symbols[i], ink, small_glyph);
            x += small_glyph + 4;
            p.setPen(ink);
            p.drawText(QRectF(x, y, fm.horizontalAdvance(texts[i]) + 1, fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, texts[i]);
            x += fm.horizontalAdvance(texts[i]) + 12;
        }
        Symbols::draw(
            p, QRectF(right - small_glyph, y + (fm.height() - small_glyph) / 2, small_glyph, small_glyph),
            QStringLiteral("chevron.right"), ink, small_glyph);
    }

    // The delete button is placed by hand and not by a layout, so it has to be moved with every
    // change of size.
    void resizeEvent(QResizeEvent* event) override {
        PlainButton::resizeEvent(event);
        placeDelete();
    }

public:
    // The card becomes the button's parent and so deletes it. Pointers kept elsewhere, as in
    // m_cardDeletes, are valid only as long as the card.
    void setDelete(DeleteButton* button) {
        m_delete = button;
        button->setParent(this);
        placeDelete();
    }
    void placeDelete() {
        // A resize can arrive before setDelete() has been called.
        if (!m_delete)
            return;
        const QSize s = m_delete->sizeHint();
        // Ends 30 from the right edge to stay clear of the chevron, which reaches 14 + 13.2 = 27.2
        // into the card. The width comes from sizeHint() at the time of the call.
        m_delete->setGeometry(width() - 30 - s.width(), height() - 8 - s.height(), s.width(), s.height());
    }

private:
    ReadingBook m_book;
    Figures m_figures;
    DeleteButton* m_delete = nullptr;
};

} // namespace

BookLibraryView::BookLibraryView(ReadingLog* log, BookLibraryActions actions, bool scrolls,
                                 std::optional<QString> selected, FileViewer* files, QWidget* parent)
    : QWidget(parent)
    , m_log(log)
    , m_actions(std::move(actions))
    , m_files(files)
    , m_selected(std::move(selected)) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // The builder sets m_faces and m_list, which openBook() and refresh() below use without a
    // check, so the scroll has to be set up before them.
    auto* scroll = new OptionalScroll(scrolls, [this] {
        auto* content = new QWidget;
        auto* inset = new QVBoxLayout(content);
        inset->setContentsMargins(26, 26, 26, 26);
        auto* faces = new QWidget;
        m_faces = new QStackedLayout(faces);
        inset->addWidget(faces);
        m_list = buildList();
        m_faces->addWidget(m_list);
        return waveColumn(content);
    });
    // There is no scroll area to style when the view was made without scrolling.
    if (QScrollArea* area = scroll->scrollArea())
        WaveStyle::quietScrollBar(area->verticalScrollBar());
    root->addWidget(scroll);
    // The version has to rise even when the list of books stays equal: a new session or thought
    // changes a card's figures but not necessarily its book. Raising it before refresh() lets that
    // same call see the difference.
    connect(m_log, &ReadingLog::changed, this, [this] {
        ++m_version;
        refresh();
    });
    // A preselected title that is not in the log is not opened, and the view starts on the list.
    if (m_selected && m_log->book(*m_selected))
        openBook(*m_selected);
    refresh();
}

BookLibraryView::~BookLibraryView() = default;

FileViewer& BookLibraryView::files() const {
    return m_files ? *m_files : FileViewer::shared();
}

QString BookLibraryView::day(const QDateTime& when) {
    // Built once and shared by all calls.
    static const QLocale polish(QLocale::Polish, QLocale::Poland);
    // The date is taken after the change to local time, so 23:30 UTC on 4 May reads as 5 May in a
    // zone two hours ahead.
    return polish.toString(when.toLocalTime().date(), QStringLiteral("d MMM yyyy"));
}

// The form wins over an open book, so closing it leads back to that book. The detail needs its
// widget, a selection and a book still in the log; when the book is removed, the next refresh()
// therefore falls back to the list without any call to closeBook().
BookLibraryView::Face BookLibraryView::face() const {
    if (m_form)
        return Face::adding;
    if (m_detail && m_selected && m_log->book(*m_selected))
        return Face::detail;
    return Face::list;
}

QWidget* BookLibraryView::header(const QString& title, std::function<void()> back) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new BackButton(std::move(back)), 0, Qt::AlignVCenter);
    auto* name = new SymbolLabel(QStringLiteral("books.vertical.fill"), title,
                                 textFont(11, QFont::Bold, Design::sans, 1),
                                 Color::withOpacity(Color::devaCream(), 0.85));
    // buildList() finds the label by this name to keep a pointer to it; renaming it only here
    // would leave m_listTitle null.
    name->setObjectName(QStringLiteral("headerTitle"));
    line->addWidget(name, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    line->addWidget(waveCloseButton([this] {
                        if (m_actions.close)
                            m_actions.close();
                    }),
                    0, Qt::AlignVCenter);
    return row;
}

// Creates the fixed parts once and leaves their changing texts empty. refreshList() fills them in,
// so it must run before the list is first shown.
QWidget* BookLibraryView::buildList() {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("list"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QWidget* top = header(QString(), m_actions.back);
    m_listTitle = top->findChild<SymbolLabel*>(QStringLiteral("headerTitle"));
    column->addWidget(top);

    auto* heading = new QHBoxLayout;
    heading->addWidget(WaveStyle::label(QStringLiteral("Twoje książki"),
                                        textFont(26, QFont::Bold, Design::serif), Qt::white));
    heading->addStretch(1);
    heading->addWidget(new AddReadingBookButton([this] { setAddingBook(true); }), 0, Qt::AlignVCenter);
    column->addLayout(heading);

    // Fills m_tiles in the order of these symbols: books, finished, pages, thoughts. refreshList()
    // addresses the tiles by that index.
    column->addLayout(largeStatTiles(
        {"books.vertical.fill", "checkmark.seal.fill", "book.pages.fill", "lightbulb.fill"}, m_tiles));

    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    const char* names[] = {"Wszystkie", "W trakcie", "Przeczytane"};
    // The chip's index is the filter value itself: 0 shows all books, 1 the unfinished and 2 the
    // finished ones. rebuildCards() tests these numbers, so reordering the names changes what they
    // filter.
    for (int i = 0; i < 3; ++i) {
        auto* chip = new Chip(QString::fromUtf8(names[i]), i == 0, [this, i] { setFilter(i); });
        m_filterChips << chip;
        filters->addWidget(chip, 0, Qt::AlignVCenter);
    }
    filters->addStretch(1);
    m_folder = ReadingUi::capsule(QStringLiteral("Folder"), QStringLiteral("folder.fill"), 12,
                                  QFont::DemiBold, Color::devaCream(), Color::white(0.14), 11, 6,
                                  [this] { files().openFolder(ReadingLog::booksFolder()); });
    m_folder->setObjectName(QStringLiteral("folder"));
    m_folder->setToolTip(QStringLiteral("Dokumenty/ORVO/Książki — plik Markdown każdej książki"));
    filters->addWidget(m_folder, 0, Qt::AlignVCenter);
    column->addLayout(filters);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("empty"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 24, 0, 24);
    empty->setSpacing(8);
    empty->addWidget(
        ReadingUi::glyph(QStringLiteral("book.closed"), 30, Color::withOpacity(Color::devaCream(), 0.7)));
    m_emptyText = WaveStyle::label(QString(), textFont(14), Color::withOpacity(Color::devaCream(), 0.85));
    m_emptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyText);
    column->addWidget(m_empty);

    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(8);
    column->addLayout(m_cardsLayout);

    // Text and symbol stay empty here because refreshList() switches them between the offer to
    // copy and the confirmation.
    m_copyAll = ReadingUi::capsule(QString(), QString(), 13, QFont::Bold, Color::oceanInk(),
                                   Color::devaCream(), 16, 10, [this] {
                                       copyToPasteboard(m_log->markdownAll());
                                       flash(QStringLiteral("all"));
                                   });
    m_copyAll->setObjectName(QStringLiteral("copyAll"));
    PillButton::Look wide = m_copyAll->look();
    wide.stretch = true;
    m_copyAll->setLook(wide);
    column->addWidget(m_copyAll);
    column->addStretch(1);
    return list;
}

// Reads the layout itself, so the result has the order on screen and leaves out books hidden by
// the filter.
QList<QWidget*> BookLibraryView::cards() const {
    QList<QWidget*> out;
    for (int i = 0; i < m_cardsLayout->count(); ++i)
        if (QWidget* w = m_cardsLayout->itemAt(i)->widget())
            out << w;
    return out;
}

// Gives nullptr for a title that has no card, for example one hidden by the filter.
DeleteButton* BookLibraryView::cardDelete(const QString& title) const {
    return m_cardDeletes.value(title);
}

void BookLibraryView::setFilter(int filter) {
    m_filter = filter;
    refresh();
}

// One key serves the cards and the detail, so asking about one item takes back the question on any
// other. It updates the existing buttons instead of rebuilding, which keeps the clicked button
// alive.
void BookLibraryView::setConfirming(const std::optional<QString>& key) {
    m_confirming = key;
    refreshConfirming();
}

void BookLibraryView::refreshConfirming() {
    // With no key set the comparison is false for every card, which closes all questions.
    for (auto it = m_cardDeletes.cbegin(); it != m_cardDeletes.cend(); ++it)
        it.value()->setConfirming(m_confirming == QStringLiteral("book:") + it.key());
    if (m_detail)
        m_detail->refreshConfirming();
}

// The key is set first and refresh() shows it; the timer clears it only if it is still the current
// one. If "a" is flashed at 0 s and "all" at 1 s, the timer of "a" at 1.8 s finds "all" and leaves
// it alone.
void BookLibraryView::flash(const QString& key) {
    m_copied = key;
    refresh();
    // Finished timers are dropped on the next flash and not in their own callback, which would
    // destroy the timer while it runs.
    std::erase_if(m_flashes, [](const auto& timer) { return !timer->isActive(); });
    m_flashes.push_back(Clock::current().after(1.8, [this, key] {
        if (m_copied == key) {
            m_copied.reset();
            refresh();
        }
    }));
}

void BookLibraryView::setAddingBook(bool adding) {
    // A repeated call changes nothing, so there is no second form and no null form to hide.
    if (adding == bool(m_form))
        return;
    if (adding) {
        m_form = new AddReadingBookView(
            m_log, [this] { setAddingBook(false); },
            [this](const ReadingBook&) {
                // Back to all books, since the filter for finished ones could hide the book just
                // added.
                m_filter = 0;
                setAddingBook(false);
            });
        m_faces->addWidget(m_form);
        m_faces->setCurrentWidget(m_form);
    } else {
        // The form's own button may still be running its click.
        m_form->hide();
        m_form->deleteLater();
        // Cleared at once, as deleteLater() leaves the object alive for a while and face() would
        // still report the form.
        m_form = nullptr;
        refresh();
    }
}

// Always builds a new detail, even for the title already shown. The old one is hidden and deleted
// later because the call may come from one of its own controls.
void BookLibraryView::openBook(const QString& title) {
    if (m_detail) {
        m_detail->hide();
        m_detail->deleteLater();
    }
    // title may refer to the string inside m_selected, as in the constructor's call, so m_selected
    // must not be reset before title has been used.
    m_selected = title;
    m_detail = new BookDetail(this, title);
    m_faces->addWidget(m_detail);
    refresh();
}

// Only the selection goes. The detail widget stays in the stack, unseen, until openBook() replaces
// it.
void BookLibraryView::closeBook() {
    m_selected.reset();
    refresh();
}

void BookLibraryView::refresh() {
    const Face f = face();
    // Changes made while the form is open are not drawn. The version has still risen, so the
    // refresh() after the form closes catches up.
    if (f == Face::adding)
        return;
    if (f == Face::detail) {
        m_faces->setCurrentWidget(m_detail);
        m_detail->refresh();
        return;
    }
    m_faces->setCurrentWidget(m_list);
    refreshList();
}

void BookLibraryView::refreshList() {
    const QVector<ReadingBook>& books = m_log->books();
    const qint64 finished =
        std::count_if(books.cbegin(), books.cend(), [](const ReadingBook& b) { return b.finished(); });
    m_listTitle->setText(QStringLiteral("TWOJE KSIĄŻKI · ") + QString::number(books.size()));
    m_tiles[0]->set(QString::number(books.size()),
                    plural(books.size(), QStringLiteral("książka"), QStringLiteral("książki"),
                           QStringLiteral("książek")));
    m_tiles[1]->set(QString::number(finished), QStringLiteral("przeczytanych"));
    m_tiles[2]->set(QString::number(m_log->allPagesRead()), QStringLiteral("stron"));
    m_tiles[3]->set(QString::number(m_log->thoughts().size()), QStringLiteral("myśli"));
    for (int i = 0; i < m_filterChips.size(); ++i)
        m_filterChips[i]->setSelected(i == m_filter);
    WaveStyle::setEnabledLook(m_folder, !books.isEmpty());

    // m_builtFilter starts at -1, which no chip uses, so the first pass always builds. Skipping
    // needless builds keeps the card widgets in place when only a copy confirmation changes.
    if (m_builtVersion != m_version || m_builtFilter != m_filter || m_builtBooks != books)
        rebuildCards();
    // Counted after the rebuild, so it reflects the filter: an empty library and a filter without
    // matches both show the empty state, with different texts.
    const bool none = m_cardsLayout->count() == 0;
    m_empty->setVisible(none);
    m_emptyText->setText(books.isEmpty() ? QStringLiteral("Dodaj książkę, żeby zacząć budować bibliotekę.")
                                         : QStringLiteral("Brak książek w tym filtrze."));
    m_copyAll->setVisible(!books.isEmpty());
    const bool copiedAll = m_copied == QStringLiteral("all");
    m_copyAll->setText(copiedAll ? QStringLiteral("Skopiowano spis i wszystkie książki")
                                 : QStringLiteral("Kopiuj wszystkie jako Markdown"));
    PillButton::Look look = m_copyAll->look();
    look.symbol = copiedAll ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc.fill");
    m_copyAll->setLook(look);
}

void BookLibraryView::rebuildCards() {
    // removeBook() emits changed from within a card's delete callback, so this can run while that
    // very card is still handling its click.
    clearLater(m_cardsLayout);
    // These point to buttons owned by the cards just taken out, so both have to go together.
    m_cardDeletes.clear();
    m_builtVersion = m_version;
    m_builtFilter = m_filter;
    m_builtBooks = m_log->books();
    // The most recently updated book comes first.
    for (const ReadingBook& b : m_log->recentBooks()) {
        if ((m_filter == 1 && b.finished()) || (m_filter == 2 && !b.finished()))
            continue;
        const ReadingLog::Totals t = m_log->totals(b.title);
        // A copy for the callbacks below, which outlive the loop and its book.
        const QString title = b.title;
        auto* card = new LibraryCard(
            b, {t.sessions, m_log->pagesRead(title), t.seconds, qint64(m_log->thoughts(title).size())},
            [this, title] { openBook(title); });
        // The same form as in refreshConfirming(). Passing the comparison to the new button keeps
        // an open question open across a rebuild.
        const QString key = QStringLiteral("book:") + title;
        auto* remove = new DeleteButton(
            m_confirming == key, [this, key] { setConfirming(key); }, [this] { setConfirming(std::nullopt); },
            [this, title] {
                setConfirming(std::nullopt);
                // The ids are collected before removeBook(), because the sessions are gone from
                // the log afterwards.
                QVector<QUuid> ids;
                for (const ReadingSession& s : m_log->sessions(title))
                    ids << s.id;
                m_log->removeBook(title);
                if (m_actions.removedSessions)
                    m_actions.removedSessions(ids);
            });
        remove->trashButton()->setToolTip(QStringLiteral("Usuń książkę z historią i myślami"));
        card->setDelete(remove);
        m_cardDeletes.insert(title, remove);
        m_cardsLayout->addWidget(card);
    }
}
