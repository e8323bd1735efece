/*
 * Builds the screen of saved texts on top of TextLibrary, which holds the state: user actions call
 * the library, its changed signal runs refresh, and refresh copies the state back into the
 * widgets. Two pages share one column, a list and a reader, and refresh shows the list when
 * reading() returns null and the reader otherwise. The list hands preformatted strings to
 * TextCards, which paints them in one widget and reports a click by id. Widgets must be built
 * before the signal is connected, and programmatic changes to the editor have to be kept from
 * coming back as user edits.
 */
#include "writing/TextLibraryView.h"

#include "kit/DeleteButton.h"
#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/TextTime.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WaveBlocks.h"
#include "platform/FileViewer.h"
#include "platform/Symbols.h"
#include "writing/WritingLog.h"
#include "writing/WritingText.h"
#include "writing/WritingWidgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::textFont;
using namespace WritingWidgets;

namespace {

// Converts to local time before formatting. The locale is fixed, so month names stay Polish
// whatever the system language is, and it is static so that filling many cards builds it once.
QString dateText(const QDateTime& when) {
    static const QLocale polish(QLocale::Polish, QLocale::Poland);
    return polish.toString(when.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm"));
}

// A filled rounded panel behind its content.
class Panel : public QWidget {
public:
    Panel(const QColor& color, qreal radius)
        : m_color(color)
        , m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(WaveStyle::continuousRect(QRectF(rect()), m_radius), m_color);
    }

private:
    QColor m_color;
    qreal m_radius;
};

// Starts from a capsule with a clear background and adds a stroke, so the secondary copy button
// reads as an outline beside the filled one.
PillButton::Look outlined(qreal size) {
    PillButton::Look look =
        PillButton::capsuleLook(textFont(size, QFont::DemiBold), Color::devaCream(), Color::clear(), 12, 7);
    look.stroke = Color::withOpacity(Color::devaCream(), 0.6);
    return look;
}

} // namespace

// The cards.

TextCards::TextCards(std::function<void(const QUuid&)> open, QWidget* parent)
    : QWidget(parent)
    , m_open(std::move(open)) {
    // Without tracking, Qt sends move events only while a button is held, and the hover highlight
    // would not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The hover index refers to the old list, so it is dropped rather than left on an unrelated card.
// The fixed height follows the new count; it is what gives a surrounding scroll area its range.
void TextCards::setCards(QVector<Card> cards) {
    m_cards = std::move(cards);
    m_hover = -1;
    setFixedHeight(sizeHint().height());
    update();
}

// Gaps lie between cards, not after the last: three cards need 3 * 118 + 2 * 8 = 370. Zero is a
// separate case because the formula would give -8.
QSize TextCards::sizeHint() const {
    const int n = int(m_cards.size());
    return {400, n == 0 ? 0 : n * cardHeight + (n - 1) * spacing};
}

QSize TextCards::minimumSizeHint() const {
    return {200, sizeHint().height()};
}

// Painting and hit testing both use this geometry, so they agree. Card 2 starts at 2 * (118 + 8) =
// 252 and takes the full width.
QRect TextCards::cardRect(int index) const {
    return {0, index * (cardHeight + spacing), width(), cardHeight};
}

// Divides by the card height plus the gap, then checks the rectangle, because the quotient also
// covers the gap below a card. At y = 130 the result is card 1; at y = 120 the quotient is 0, but
// card 0 ends at 118, so the result is -1.
int TextCards::indexAt(const QPoint& pos) const {
    if (pos.y() < 0)
        return -1;
    const int i = pos.y() / (cardHeight + spacing);
    if (i >= m_cards.size() || !cardRect(i).contains(pos))
        return -1;
    return i;
}

// Paints just the cards that touch the exposed area, which keeps scrolling a long list cheap. An
// exposed range of y 300 to 699 gives 300 / 126 = 2 and 699 / 126 = 5, so cards 2 to 5 are drawn.
// With no cards, last is -1 and the loop does not run.
void TextCards::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect exposed = event->rect();
    const int first = std::max(0, exposed.top() / (cardHeight + spacing));
    const int last = std::min(int(m_cards.size()) - 1, exposed.bottom() / (cardHeight + spacing));

    const QFont titleFont = textFont(14, QFont::Bold);
    const QFont dateFont = textFont(11);
    const QFont bodyFont = textFont(13.5, QFont::Normal, Design::serif);
    const QFont figureFont = textFont(11, QFont::DemiBold, Design::monoDigits);
    const QColor faint = Color::withOpacity(Color::devaCream(), 0.7);
    for (int i = first; i <= last; ++i) {
        const Card& c = m_cards.at(i);
        const QRectF r = cardRect(i);
        p.fillPath(WaveStyle::continuousRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14),
                   Color::white(i == m_hover ? 0.17 : 0.1));
        const QRectF inner = r.adjusted(16, 14, -16, -14);

        // Top row: symbol, title, date.
        const QRectF top(inner.left(), inner.top(), inner.width(), 20);
        Symbols::draw(p, QRectF(top.left(), top.top() + 1, 17, 17),
                      c.stream ? QStringLiteral("water.waves") : QStringLiteral("book.closed.fill"),
                      Color::devaCream(), 17);
        p.setFont(dateFont);
        // The date is measured first because it is never shortened; the title is elided into what
        // remains. With an inner width of 400 and a date 110 wide, the title gets 400 - 23 - 110 -
        // 10 = 257.
        const qreal dateWidth = QFontMetricsF(dateFont).horizontalAdvance(c.date);
        p.setPen(faint);
        p.drawText(top, Qt::AlignRight | Qt::AlignVCenter, c.date);
        p.setFont(titleFont);
        p.setPen(Qt::white);
        const QRectF titleRect(top.left() + 23, top.top(), top.width() - 23 - dateWidth - 10, top.height());
        p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titleFont).elidedText(c.title, Qt::ElideRight, titleRect.width()));

        // The body, two lines at most.
        const QRectF bodyRect(inner.left(), top.bottom() + 6, inner.width() - 22, 42);
        // The layout is used to find the line breaks; the text itself is drawn by hand below so
        // that the second line can be elided.
        QTextLayout layout(c.body, bodyFont);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        const qreal lineHeight = QFontMetricsF(bodyFont).lineSpacing();
        QVector<QTextLine> lines;
        // Asks for three lines although two are drawn. A valid third line is the sign that the
        // body continues and that the second line needs an ellipsis.
        while (lines.size() < 3) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(bodyRect.width());
            lines << line;
        }
        layout.endLayout();
        p.setPen(Color::withOpacity(Color::devaCream(), 0.92));
        p.setFont(bodyFont);
        for (int l = 0; l < std::min<qsizetype>(2, lines.size()); ++l) {
            const QTextLine& line = lines.at(l);
            QString text = c.body.mid(line.textStart(), line.textLength());
            // The second line ends at a wrap point and may fit the width exactly, so eliding it
            // alone might add nothing. Appending the ellipsis first makes the cut visible in both
            // cases: it stays if there is room, otherwise elidedText shortens the line around it.
            if (l == 1 && lines.size() > 2)
                text = QFontMetricsF(bodyFont).elidedText(text + QStringLiteral("…"), Qt::ElideRight,
                                                          bodyRect.width());
            // Drawing at a point places the baseline there, hence the added ascent. Trimming
            // removes the space a wrap can leave at the end of a line.
            p.drawText(
                QPointF(bodyRect.left(), bodyRect.top() + l * lineHeight + QFontMetricsF(bodyFont).ascent()),
                text.trimmed());
        }

        // Figures.
        qreal x = inner.left();
        const qreal y = inner.bottom() - 16;
        p.setFont(figureFont);
        const QFontMetricsF fm(figureFont);
        // Draws a symbol with its text and moves x, captured by reference, to the next free place.
        // A text 40 wide advances x by 18 + 40 + 14 = 72. An empty text draws nothing and takes no
        // room, which is how a card without a streak omits it.
        const auto figure = [&](const QString& symbol, const QString& text) {
            if (text.isEmpty())
                return;
            Symbols::draw(p, QRectF(x, y + 1, 14, 14), symbol, faint, 14);
            x += 18;
            p.setPen(faint);
            p.drawText(QRectF(x, y, fm.horizontalAdvance(text) + 2, 16), Qt::AlignLeft | Qt::AlignVCenter,
                       text);
            x += fm.horizontalAdvance(text) + 14;
        };
        figure(QStringLiteral("text.word.spacing"), c.words);
        figure(QStringLiteral("doc.text.fill"), c.pages);
        figure(QStringLiteral("clock.fill"), c.time);
        figure(QStringLiteral("flame.fill"), c.streak);
        Symbols::draw(p, QRectF(r.right() - 30, r.center().y() - 8, 16, 16), QStringLiteral("chevron.right"),
                      faint, 16);
    }
}

// Repaints when the pointer reaches another card or a gap, not on every pixel of movement.
void TextCards::mouseMoveEvent(QMouseEvent* event) {
    const int i = indexAt(event->position().toPoint());
    if (i != m_hover) {
        m_hover = i;
        update();
    }
}

void TextCards::leaveEvent(QEvent*) {
    m_hover = -1;
    update();
}

// The card under the pointer at release counts, so releasing in a gap or outside opens nothing.
void TextCards::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int i = indexAt(event->position().toPoint());
    if (i >= 0 && m_open)
        m_open(m_cards.at(i).id);
}

// The screen.

TextLibraryView::TextLibraryView(WritingLog* log, std::function<void()> back, std::function<void()> close,
                                 bool scrolls, const std::optional<QUuid>& selected, Clock* clock,
                                 QWidget* parent)
    : QWidget(parent)
    , m_library(std::make_unique<TextLibrary>(log, selected, clock))
    , m_back(std::move(back))
    , m_close(std::move(close)) {
    // All widgets, including both pages, are created before the first refresh, which dereferences
    // them without null checks.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_backButton = new BackButton;
    header->addWidget(m_backButton, 0, Qt::AlignVCenter);
    m_headerTitle = WritingWidgets::headerTitle(QStringLiteral("books.vertical.fill"), QString());
    header->addWidget(m_headerTitle, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    header->addWidget(waveCloseButton([this] {
                          if (m_close)
                              m_close();
                      }),
                      0, Qt::AlignVCenter);
    column->addLayout(header);

    // Both pages stay in the layout for the life of the view; refresh toggles their visibility, so
    // the search field and scroll areas are not rebuilt when a text is opened.
    m_listPage = buildList(scrolls);
    m_readerPage = buildReader(scrolls);
    column->addWidget(m_listPage, 1);
    column->addWidget(m_readerPage, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(waveColumn(content));

    // Connected after the widgets exist. The direct call that follows fills them for the initial
    // state, which may already have a selected text.
    connect(m_library.get(), &TextLibrary::changed, this, &TextLibraryView::refresh);
    refresh();
}

// Saves while the library and the child widgets both still exist. Members are destroyed before
// QWidget deletes its children, so this is the last point where a refresh caused by the save would
// find everything in place.
TextLibraryView::~TextLibraryView() {
    m_library->flush();
}

// With scrolls set, the card area takes the spare height and scrolls inside it. Otherwise the
// cards take their full height and a stretch at the end keeps the column at the top.
QWidget* TextLibraryView::buildList(bool scrolls) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(WaveStyle::label(QStringLiteral("Twoje teksty"),
                                       textFont(26, QFont::Bold, Design::serif), Qt::white));

    auto* searchBox = new Panel(Qt::white, 10);
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(11, 3, 8, 3);
    searchRow->setSpacing(6);
    searchRow->addWidget(
        WaveStyle::glyph(QStringLiteral("magnifyingglass"), 13, Color::withOpacity(Color::oceanInk(), 0.6)));
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("Szukaj w tekstach"));
    m_search->setFont(textFont(14));
    m_search->setFrame(false);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: #173F66; padding: 5px 0; }"));
    // textEdited fires for typing but not for setText, so the query that refreshList writes back
    // into the field does not return to the library as a new search.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_library->setQuery(text); });
    searchRow->addWidget(m_search, 1);
    column->addWidget(searchBox);

    // Stays empty here; refreshList creates the chips once it knows the titles.
    m_chipRow = chipRow();
    column->addLayout(m_chipRow);

    m_empty =
        wrapping(WaveStyle::label(QString(), textFont(13.5), Color::withOpacity(Color::devaCream(), 0.85)));
    column->addWidget(m_empty);

    // The builder sets m_cards as a side effect, and refreshList uses that pointer unguarded, so
    // the builder has to run before the first refresh.
    m_cardScroll = new OptionalScroll(scrolls, [this] {
        m_cards = new TextCards([this](const QUuid& id) { m_library->open(id); });
        return m_cards;
    });
    if (m_cardScroll->scrollArea())
        WaveStyle::quietScrollBar(m_cardScroll->scrollArea()->verticalScrollBar());
    column->addWidget(m_cardScroll, scrolls ? 1 : 0);

    m_copyAll = capsule(QString(), QStringLiteral("doc.on.doc.fill"), [this] { m_library->copyAll(); });
    // The look is a copy, so it must be changed and then set again. The refreshes follow the same
    // pattern, which preserves the stretch set here.
    PillButton::Look look = m_copyAll->look();
    look.stretch = true;
    m_copyAll->setLook(look);
    m_copyAll->setToolTip(QStringLiteral("Do prompta albo do bazy danych — każdy tekst z nagłówkiem danych"));
    column->addWidget(m_copyAll);
    if (!scrolls)
        column->addStretch(1);
    return page;
}

// Creates the reader empty. Texts, looks and visibility come from refreshReader, and the button
// actions ask the library for the open text at the time of the click instead of capturing one.
QWidget* TextLibraryView::buildReader(bool scrolls) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_title = wrapping(WaveStyle::label(QString(), textFont(24, QFont::Bold, Design::serif), Qt::white));
    column->addWidget(m_title);
    m_info = wrapping(WaveStyle::label(QString(), textFont(12), Color::warning()));
    column->addWidget(m_info);

    auto* editRow = new QHBoxLayout;
    editRow->setSpacing(10);
    m_edit = new PillButton(QString(), PillButton::Look());
    // One button both starts and ends editing, depending on the library's state at the click. It
    // changes no widget itself; label and colours follow in refreshReader.
    m_edit->setAction([this] {
        const TextLibrary::Text* t = m_library->reading();
        if (!t)
            return;
        if (m_library->editing())
            m_library->finishEditing(t->session);
        else
            m_library->startEditing(t->body);
    });
    editRow->addWidget(m_edit, 0, Qt::AlignVCenter);
    m_status = WaveStyle::label(QString(), textFont(11.5, QFont::DemiBold, Design::monoDigits),
                                Color::withOpacity(Color::devaCream(), 0.8));
    editRow->addWidget(m_status, 0, Qt::AlignVCenter);
    editRow->addStretch(1);
    column->addLayout(editRow);

    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("draft"));
    m_editor->setFont(textFont(15, QFont::Normal, Design::serif));
    m_editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: white; color: #173F66;"
                       " border: 2px solid #B9F3D0; border-radius: 10px; padding: 6px; }"));
    WaveStyle::quietScrollBar(m_editor->verticalScrollBar());
    // textChanged also fires when code replaces the text or its formatting. Without the m_pushing
    // check, merely opening the editor would count as an edit of the draft and could start an
    // automatic save.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_pushing)
            return;
        m_library->setDraft(m_editor->toPlainText());
    });
    column->addWidget(m_editor, 1);

    m_readingScroll = new OptionalScroll(scrolls, [this] {
        auto* card = new Panel(Color::devaCream(), 14);
        auto* inCard = new QVBoxLayout(card);
        inCard->setContentsMargins(18, 16, 18, 16);
        m_reading = new QLabel;
        m_reading->setObjectName(QStringLiteral("body"));
        // Plain text keeps a body that contains tags or Markdown signs from being interpreted; it
        // appears exactly as written.
        m_reading->setTextFormat(Qt::PlainText);
        m_reading->setWordWrap(true);
        m_reading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_reading->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_reading->setFont(textFont(15, QFont::Normal, Design::serif));
        WaveStyle::setTextColor(m_reading, Color::oceanInk());
        // Routes the label's events through eventFilter, where a double click starts editing.
        m_reading->installEventFilter(this);
        inCard->addWidget(m_reading);
        inCard->addStretch(1);
        return card;
    });
    if (m_readingScroll->scrollArea())
        WaveStyle::quietScrollBar(m_readingScroll->scrollArea()->verticalScrollBar());
    column->addWidget(m_readingScroll, 1);

    m_noteLine =
        new SymbolLabel(QStringLiteral("text.bubble.fill"), QString(), textFont(13), Color::devaCream());
    column->addWidget(m_noteLine);
    // An empty slot that keeps the player's place between the note and the buttons; refreshReader
    // adds and removes the player.
    m_voiceBox = new QVBoxLayout;
    column->addLayout(m_voiceBox);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_copy = capsule(
        QString(), QString(),
        [this] {
            if (const TextLibrary::Text* t = m_library->reading())
                m_library->copyMarkdown(*t);
        },
        12.5);
    m_copy->setToolTip(QStringLiteral("Tekst z nagłówkiem danych — do prompta albo bazy"));
    actions->addWidget(m_copy, 0, Qt::AlignVCenter);
    m_bare = new PillButton(QStringLiteral("Bez nagłówka"), outlined(12.5));
    m_bare->setToolTip(QStringLiteral("Sama treść, bez danych o czasie i słowach"));
    m_bare->setAction([this] {
        if (const TextLibrary::Text* t = m_library->reading())
            m_library->copyBare(*t);
    });
    actions->addWidget(m_bare, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    m_folder = new PillButton(QString(), PillButton::circleLook(QStringLiteral("folder.fill"), 12));
    m_folder->setToolTip(QStringLiteral("Pokaż w menedżerze plików"));
    // The file is optional in the record, so it is checked again here even though refreshReader
    // hides the button when there is none.
    m_folder->setAction([this] {
        if (const TextLibrary::Text* t = m_library->reading(); t && t->session.file)
            FileViewer::shared().reveal(*t->session.file);
    });
    actions->addWidget(m_folder, 0, Qt::AlignVCenter);
    // The three callbacks ask for confirmation, withdraw it and delete. The confirming state lives
    // in the library, so the button and the warning line below are both set from it.
    m_delete = new DeleteButton(
        false, [this] { m_library->setConfirming(true); }, [this] { m_library->setConfirming(false); },
        [this] {
            // t points into the library's own list, which a removal may rebuild. The temporary
            // copy lives until the call returns, so the record passed by reference stays valid
            // throughout.
            if (const TextLibrary::Text* t = m_library->reading())
                m_library->remove(WritingSession(t->session));
        });
    actions->addWidget(m_delete, 0, Qt::AlignVCenter);
    column->addLayout(actions);

    m_confirm =
        WaveStyle::label(QStringLiteral("Usunąć tekst i plik? Liczby zostaną w „Twoich dokonaniach”."),
                         textFont(12), Color::warning());
    m_confirm->setAlignment(Qt::AlignRight);
    column->addWidget(m_confirm);
    return page;
}

void TextLibraryView::showEvent(QShowEvent* event) {
    // A file changed outside the program shows when the library comes back.
    m_library->reload();
    // Called directly so that the widgets are current before they appear, whether or not reload
    // emits changed. If the same text is still being edited, the editor's content is left alone.
    refresh();
    QWidget::showEvent(event);
}

// A double click on the body is a shortcut for the edit button. Returning true consumes the event,
// so the label does not also select the word under the pointer.
bool TextLibraryView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_reading && event->type() == QEvent::MouseButtonDblClick && !m_library->editing()) {
        if (const TextLibrary::Text* t = m_library->reading())
            m_library->startEditing(t->body);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The pointer from reading() is used within this pass and not stored, since the library's list can
// change afterwards. The back button gets a new action each time: from the reader it returns to
// the list, from the list it leaves the screen.
void TextLibraryView::refresh() {
    const TextLibrary::Text* text = m_library->reading();
    m_listPage->setVisible(!text);
    m_readerPage->setVisible(bool(text));
    if (text) {
        m_headerTitle->setText(QStringLiteral("TWOJE TEKSTY"));
        m_backButton->setAction([this] { m_library->closeReader(); });
        refreshReader(*text);
    } else {
        // Forgetting the shown text makes the next edit count as newly entered, even if the same
        // text is opened again, so the editor is filled afresh.
        m_shownId.reset();
        m_headerTitle->setText(QStringLiteral("TWOJE TEKSTY · ") +
                               QString::number(m_library->texts().size()));
        m_backButton->setAction(m_back);
        refreshList();
    }
}

void TextLibraryView::refreshList() {
    const QStringList titles = m_library->titles().mid(0, 4);
    // Chips are rebuilt when the first four titles change. The isEmpty test covers the first call
    // with no texts, where both title lists are empty and equal but the chip for all texts still
    // has to be made.
    if (titles != m_chipTitles || m_chips.isEmpty()) {
        m_chipTitles = titles;
        // The pointers are dropped together with the row's widgets, so m_chips holds no chip that
        // is on its way out.
        m_chips.clear();
        clearLater(m_chipRow);
        m_chips << new Chip(QStringLiteral("Wszystkie"), false, [this] { m_library->setFilter(QString()); });
        for (const QString& title : titles)
            m_chips << new Chip(title, false, [this, title] { m_library->setFilter(title); });
        for (Chip* c : std::as_const(m_chips))
            m_chipRow->addWidget(c);
        m_chipRow->addStretch(1);
    }
    // Chip 0 stands for no filter, which shifts the others by one: chip 2 belongs to
    // m_chipTitles.at(1). A filter on a title outside the first four leaves every chip unselected.
    m_chips.at(0)->setSelected(m_library->filter().isEmpty());
    for (int i = 1; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(m_library->filter() == m_chipTitles.at(i - 1));
    // setText moves the cursor to the end, so writing back an unchanged query would disturb
    // someone typing in the middle of the field.
    if (m_search->text() != m_library->query())
        m_search->setText(m_library->query());

    // These pointers refer to the library's own texts and are valid for this pass; the cards
    // receive copies.
    const QVector<const TextLibrary::Text*> shown = m_library->shown();
    m_empty->setVisible(shown.isEmpty());
    // Tells an empty library from a filter or search without results. The label is hidden when
    // there are cards, so its text does not matter then.
    m_empty->setText(
        m_library->texts().isEmpty()
            ? QStringLiteral("Jeszcze nic. Po pisaniu kliknij „Zapisz tekst” — tekst pojawi się tutaj.")
            : QStringLiteral("Nic nie pasuje do wyszukiwania."));
    m_cardScroll->setVisible(!shown.isEmpty());
    m_copyAll->setVisible(!shown.isEmpty());

    QVector<TextCards::Card> cards;
    cards.reserve(shown.size());
    for (const TextLibrary::Text* t : shown) {
        const WritingSession& s = t->session;
        TextCards::Card c;
        c.id = s.id;
        c.title = s.title;
        c.stream = s.stream;
        c.date = dateText(s.date);
        // Two lines need no more than the start of the body.
        c.body = t->body.left(400);
        // Changes the card's copy, not the text in the library. Without line breaks, short
        // paragraphs flow together and fill the two preview lines.
        c.body.replace(QLatin1Char('\n'), QLatin1Char(' '));
        c.words = QString::number(s.words) + QStringLiteral(" słów");
        c.pages = pagesText(s.pages) + QStringLiteral(" str. ") + PageFormats::label(s.format);
        c.time = clockText(s.seconds);
        // A streak of zero leaves the string empty, and the painting code then skips both symbol
        // and text.
        if (s.streak > 0)
            c.streak = clockText(s.streak);
        cards << c;
    }
    m_cards->setCards(std::move(cards));

    // While a copy message is set, it replaces the label and the symbol changes to a checkmark;
    // the refresh after it is cleared restores both. The count covers the shown texts: with 12
    // saved and 3 matching, the button says 3.
    if (m_library->copied()) {
        m_copyAll->setText(*m_library->copied());
        PillButton::Look look = m_copyAll->look();
        look.symbol = QStringLiteral("checkmark");
        m_copyAll->setLook(look);
    } else {
        m_copyAll->setText(QStringLiteral("Kopiuj wszystkie (%1) jako Markdown").arg(shown.size()));
        PillButton::Look look = m_copyAll->look();
        look.symbol = QStringLiteral("doc.on.doc.fill");
        m_copyAll->setLook(look);
    }
}

// Brings the reader in line with the library and can run at any time, including during typing.
// Steps that would disturb the user, such as refilling the editor or replacing the voice player,
// are therefore tied to a real change.
void TextLibraryView::refreshReader(const TextLibrary::Text& text) {
    const WritingSession& s = text.session;
    const bool editing = m_library->editing();
    m_title->setText(s.title);
    QString info = dateText(s.date) + QStringLiteral(" · ") + QString::number(s.words) +
                   QStringLiteral(" słów · ") + pagesText(s.pages) + QStringLiteral(" str. ") +
                   PageFormats::label(s.format) + QStringLiteral(" · ") + clockText(s.seconds);
    if (s.streak > 0)
        info += QStringLiteral(" · ciąg ") + clockText(s.streak);
    m_info->setText(info);

    PillButton::Look look = editing ? PillButton::capsuleLook(textFont(12.5, QFont::Bold), Color::oceanInk(),
                                                              Color::success(), 12, 7)
                                    : PillButton::capsuleLook(textFont(12.5, QFont::DemiBold),
                                                              Color::devaCream(), Color::white(0.14), 12, 7);
    look.symbol = editing ? QStringLiteral("checkmark") : QStringLiteral("pencil");
    m_edit->setLook(look);
    m_edit->setText(editing ? QStringLiteral("Gotowe") : QStringLiteral("Edytuj"));
    m_edit->setToolTip(editing ? QStringLiteral("Zakończ edycję (zmiany zapisują się same)")
                               : QStringLiteral("Edytuj tekst — zapis automatyczny"));
    m_status->setVisible(editing);
    // Counts the words of the draft, while the info line above shows the number stored in the
    // record, so the two can differ during editing.
    m_status->setText(QString::number(wordCount(m_library->draft())) + QStringLiteral(" słów · ") +
                      m_library->saveState());

    // True on the first refresh of an edit, or when editing has moved to another text. Later
    // refreshes must not push the draft again, because setPlainText resets the cursor and the undo
    // history.
    const bool entered = editing && (!m_shownEditing || m_shownId != s.id);
    m_editor->setVisible(editing);
    m_readingScroll->setVisible(!editing);
    if (entered) {
        m_pushing = true;
        m_editor->setPlainText(m_library->draft());
        // The spacing is applied after setPlainText, since that call replaces the blocks. Merging
        // changes the line height and leaves other block properties as they are. Both steps emit
        // textChanged, so m_pushing covers them together.
        QTextCursor all(m_editor->document());
        all.select(QTextCursor::Document);
        QTextBlockFormat spaced;
        spaced.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
        all.mergeBlockFormat(spaced);
        m_editor->moveCursor(QTextCursor::End);
        m_pushing = false;
        m_editor->setFocus();
    }
    // During editing the hidden label keeps the earlier body; the first refresh after editing
    // brings it up to date.
    if (!editing && m_reading->text() != text.body)
        m_reading->setText(text.body);
    // Stored after the comparison above, so that the next refresh can tell what this one showed.
    m_shownEditing = editing;
    m_shownId = s.id;

    const bool hasNote = s.note && !s.note->isEmpty();
    m_noteLine->setVisible(hasNote);
    m_noteLine->setText(s.note.value_or(QString()));
    const QString voice = s.voiceNote.value_or(QString());
    // The player is kept while the file name stays the same, so an unrelated refresh does not
    // interrupt playback. The second condition recreates it if the widget has gone although the
    // name is unchanged. An empty name just removes it.
    if (voice != m_voiceFile || (!voice.isEmpty() && !m_voice)) {
        // Deleting null is harmless, and m_voice is a QPointer, so it reads as null afterwards.
        delete m_voice;
        m_voiceFile = voice;
        if (!voice.isEmpty()) {
            m_voice = new VoiceNotePlayback(voice);
            m_voiceBox->addWidget(m_voice);
        }
    }

    // The same message drives the copy button on the list page, so a message still set when the
    // page changes appears there too.
    const std::optional<QString>& copied = m_library->copied();
    PillButton::Look copyLook = m_copy->look();
    copyLook.symbol = copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc.fill");
    m_copy->setLook(copyLook);
    m_copy->setText(copied ? *copied : QStringLiteral("Kopiuj jako Markdown"));
    m_folder->setVisible(bool(s.file));
    m_delete->setConfirming(m_library->confirming());
    m_confirm->setVisible(m_library->confirming());
}
