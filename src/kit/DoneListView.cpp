/*
 * Builds the frame of the screen once, in the constructor, and refills it in rebuild when the log
 * reports a change, the time zone is set, or the screen is shown on another day than it was last
 * built for. Tiles and the empty message stay and only change text or visibility, while day
 * headings and rows are thrown away and made again from the log. A row's delete button changes the
 * log, and the log's signal then leads back to rebuild. The id awaiting confirmation and the voice
 * note players are held by the view, not by the rows, so they can outlast a redraw.
 */
#include "kit/DoneListView.h"

#include "kit/DeleteButton.h"
#include "kit/DoneListModel.h"
#include "kit/DoneLog.h"
#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/TextTime.h"
#include "kit/TrophyBadge.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WaveBlocks.h"
#include "kit/WaveStyle.h"
#include "platform/Clock.h"
#include "platform/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using WaveStyle::Design;
using WaveStyle::label;
using WaveStyle::textFont;

namespace {

// Material glyphs sit a little smaller than text of the same size.
constexpr qreal symbolScale = 1.2;

// Callers pass the size of the text the glyph should match, so 13 gives a glyph of 13 * 1.2 =
// 15.6.
QLabel* symbolGlyph(const QString& symbol, qreal points, const QColor& color, QWidget* parent = nullptr) {
    auto* l = label(Symbols::glyph(symbol), Symbols::font(points * symbolScale), color, parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Changes the given label and hands it back, so the call can sit inside addWidget. The Minimum
// policy makes the hinted height a floor, which keeps the layout from squeezing wrapped lines
// away.
QLabel* wrapping(QLabel* l) {
    l->setWordWrap(true);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return l;
}

// One line of text that shrinks to 70 % of its font before it is cut.
class FitText : public QLabel {
public:
    FitText(const QFont& font, const QColor& color, QWidget* parent = nullptr)
        : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setFont(font);
        WaveStyle::setTextColor(this, color);
    }

    // Lets a layout make the label narrower than its text, down to the width paintEvent can still
    // reach by shrinking the font. A plain QLabel would hold the full text width as its minimum,
    // and the shrinking would never come into play.
    QSize minimumSizeHint() const override {
        const QSize full = QLabel::sizeHint();
        return {int(full.width() * minScale), full.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = font();
        // The width is measured at full size on each paint, so the text grows back when the widget
        // gets wider. Text 100 wide in a width of 80 gets scale 0.8; in a width of 50 the scale
        // stops at 0.7 and the remaining 70 is cut with an ellipsis below.
        const qreal full = QFontMetricsF(f).horizontalAdvance(text());
        if (full > width() && full > 0) {
            const qreal scale = std::max(minScale, width() / full);
            // The font has to be set in pixels, since pixelSize() is -1 for a font set in points.
            // Cutting to a whole number rounds down, towards fitting, and the floor of 1 keeps the
            // size valid for setPixelSize.
            f.setPixelSize(std::max(1, int(f.pixelSize() * scale)));
        }
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        const QString shown = QFontMetricsF(f).elidedText(text(), Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignCenter, shown);
    }

private:
    static constexpr qreal minScale = 0.7;
};

// A rounded panel behind a group of widgets.
class Panel : public QWidget {
public:
    // An invalid stroke colour means a panel without an outline; rows use that, tiles pass a real
    // colour.
    Panel(const QColor& fill, const QColor& stroke, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_fill(fill)
        , m_stroke(stroke) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset puts the middle of the 1 pixel outline inside the widget, so its
        // outer half is not clipped at the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = WaveStyle::continuousRect(r, 14);
        p.fillPath(shape, m_fill);
        if (m_stroke.isValid()) {
            p.setPen(QPen(m_stroke, 1));
            p.drawPath(shape);
        }
    }

private:
    QColor m_fill;
    QColor m_stroke;
};

// The round badge of a row: the colour's faint disc, its ring and the symbol.
class BadgeDisc : public QWidget {
public:
    BadgeDisc(const WinBadge& badge, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_badge(badge) {
        setFixedSize(38, 38);
        setObjectName(QStringLiteral("badge"));
        setToolTip(badge.label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(Color::withOpacity(m_badge.color, 0.22));
        p.drawEllipse(r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Color::withOpacity(m_badge.color, 0.8), 1.5));
        // The inset is half the pen width of 1.5, so the ring's outer edge meets the edge of the
        // disc instead of being clipped.
        p.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
        // The glyph is 15 * 1.2 = 18 wide. In the 38 pixel disc, with its centre at 19, its box
        // therefore starts at 10 on both axes.
        const qreal glyph = 15 * symbolScale;
        Symbols::draw(p, QRectF(r.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                      m_badge.symbol, m_badge.color, glyph);
    }

private:
    WinBadge m_badge;
};

// A short text on a filled capsule.
class CapsuleTag : public QLabel {
public:
    CapsuleTag(const QString& text, const QColor& fill, QWidget* parent = nullptr)
        : QLabel(parent)
        , m_fill(fill) {
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(textFont(10.5, QFont::Bold));
        WaveStyle::setTextColor(this, Color::oceanInk());
        // The side margins keep the text clear of the round ends; they count towards the size
        // hint, which the fixed policy below makes the final size.
        setContentsMargins(7, 2, 7, 2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // This painter lives in its own block because QLabel::paintEvent opens another one on
            // the same widget, and Qt allows only one at a time. The fill goes first so that the
            // text lands on top of it.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(WaveStyle::capsule(QRectF(rect())), m_fill);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
};

// Hands the two text labels back through value and caption, which must not be null, so that
// rebuild can rewrite them. The symbol is not handed back and stays as it was when the tile was
// made.
QWidget* summaryTile(const DoneListModel::Tile& tile, QLabel** value, QLabel** caption) {
    auto* panel = new Panel(Color::white(0.12), Color::withOpacity(Color::winGold(), 0.35));
    panel->setObjectName(QStringLiteral("tile"));
    // With the width hint ignored and equal stretch in the row, the tiles share the width evenly,
    // and a long value shrinks in its FitText instead of widening its tile.
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 10, 0, 10);
    col->setSpacing(3);
    col->addWidget(symbolGlyph(tile.symbol, 13, Color::winGold()), 0, Qt::AlignHCenter);
    auto* fit = new FitText(textFont(19, QFont::Bold, Design::rounded), Qt::white);
    fit->setText(tile.value);
    col->addWidget(fit);
    auto* text =
        label(tile.label, textFont(10.5, QFont::DemiBold), Color::withOpacity(Color::devaCream(), 0.8));
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    *value = fit;
    *caption = text;
    return panel;
}

// Joins the entry and its voice file into one key, so an entry that gets another recording no
// longer matches its old player and receives a new one.
QString playerKey(const DoneEntry& e) {
    return e.id.toString(QUuid::WithoutBraces) + QLatin1Char('/') + e.voiceNote.value_or(QString());
}

} // namespace

// The log is used without a null check and has to outlive the view. The callbacks may be empty:
// closing then does nothing, and without both openWriting and hasText no row offers its text.
DoneListView::DoneListView(DoneLog* log, std::function<void()> back, std::function<void()> close,
                           bool scrolls, std::function<void(const QUuid&)> openWriting,
                           std::function<bool(const QUuid&)> hasText, int shownRows, QWidget* parent)
    : QWidget(parent)
    , m_log(log)
    , m_back(std::move(back))
    , m_close(std::move(close))
    , m_openWriting(std::move(openWriting))
    , m_hasText(std::move(hasText))
    , m_shownRows(shownRows) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    top->addWidget(new BackButton(m_back), 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    auto* closeButton = new PillButton(QString(), PillButton::circleLook(QStringLiteral("xmark"), 12));
    closeButton->setObjectName(QStringLiteral("close"));
    closeButton->setToolTip(QStringLiteral("Zamknij"));
    closeButton->setAction([this] {
        if (m_close)
            m_close();
    });
    top->addWidget(closeButton, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto* title = new QHBoxLayout;
    title->setSpacing(14);
    title->addWidget(new TrophyBadge(50), 0, Qt::AlignVCenter);
    auto* titleText = new QVBoxLayout;
    titleText->setSpacing(2);
    titleText->addWidget(
        label(QStringLiteral("Twoje dokonania"), textFont(28, QFont::Bold, Design::serif), Qt::white));
    titleText->addWidget(wrapping(label(QStringLiteral("Wszystko, co doprowadziłeś do końca — duże i małe."),
                                        textFont(12.5, QFont::DemiBold), Color::hex(0xFFE3B0))));
    title->addLayout(titleText, 1);
    column->addLayout(title);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // A default summary is enough to create the tiles with their symbols; the rebuild at the end
    // of the constructor puts in the real values and labels.
    const auto texts = DoneListModel::summaryTiles(WinsSummary());
    for (int i = 0; i < 3; ++i)
        tiles->addWidget(summaryTile(texts[size_t(i)], &m_tileValues[i], &m_tileLabels[i]), 1);
    column->addLayout(tiles);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("empty"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 30, 0, 0);
    empty->setSpacing(8);
    empty->addWidget(
        symbolGlyph(QStringLiteral("flag.checkered"), 30, Color::withOpacity(Color::devaCream(), 0.7)));
    auto* invite =
        wrapping(label(QStringLiteral("Pierwsze zwycięstwo czeka. Pisz, czytaj, medytuj albo zrób własne "
                                      "zadanie — i zapisz wynik."),
                       textFont(14), Color::withOpacity(Color::devaCream(), 0.85)));
    invite->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty->addWidget(invite);
    empty->addStretch(1);
    // This message and the list below have the same stretch, but rebuild shows just one of them at
    // a time. A hidden widget takes no room in a layout, so the visible one gets all the remaining
    // height.
    column->addWidget(m_empty, 1);

    // buildList is handed over as a callback, and m_listLayout stays null until it has run. That
    // is why rebuild checks the pointer before it touches the rows.
    m_scroll = new OptionalScroll(scrolls, [this] { return buildList(); });
    if (QScrollArea* area = m_scroll->scrollArea())
        WaveStyle::quietScrollBar(area->verticalScrollBar());
    column->addWidget(m_scroll, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(waveColumn(content));

    connect(m_log, &DoneLog::entriesChanged, this, &DoneListView::rebuild);
    // Has to come last, because rebuild writes to the tile labels, m_empty and m_scroll without
    // checking them.
    rebuild();
}

// A zone change can move an entry to another calendar day, which affects grouping, day titles, the
// streak and the printed times, so everything is redone.
void DoneListView::setTimeZone(const QTimeZone& zone) {
    m_zone = zone;
    rebuild();
}

// Finds the row by the object name makeRow gave it. The result is null when there is no list, the
// id is unknown, or the row was left out by the limit on shown rows. The pointer is good only
// until the next rebuild.
QWidget* DoneListView::rowOf(const QUuid& id) const {
    return m_listContent ? m_listContent->findChild<QWidget*>(QStringLiteral("entry:") +
                                                              id.toString(QUuid::WithoutBraces))
                         : nullptr;
}

// The log sends no signal when the date changes, so the day of the last rebuild is compared here.
// A list built on Monday at 23:50 and shown on Tuesday at 00:10 must turn its "Dziś" heading into
// "Wczoraj".
void DoneListView::showEvent(QShowEvent* event) {
    // Today and the streak move on while the screen is away.
    if (Clock::current().now().toTimeZone(m_zone).date() != m_builtDay)
        rebuild();
    QWidget::showEvent(event);
}

// Makes only the empty container and remembers its layout; the rows are added by rebuild.
QWidget* DoneListView::buildList() {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("list"));
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    m_listContent = list;
    return list;
}

void DoneListView::rebuild() {
    const QVector<DoneEntry>& entries = m_log->entries();
    // The time is read once and used for the tiles, the day titles and m_builtDay, so a redraw
    // that runs across midnight cannot mix two dates.
    const QDateTime now = Clock::current().now();
    m_builtDay = now.toTimeZone(m_zone).date();

    const auto tiles = DoneListModel::summaryTiles(WinsSummary(entries, now, m_zone));
    for (int i = 0; i < 3; ++i) {
        m_tileValues[i]->setText(tiles[size_t(i)].value);
        m_tileLabels[i]->setText(tiles[size_t(i)].label);
    }
    m_empty->setVisible(entries.isEmpty());
    m_scroll->setVisible(!entries.isEmpty());
    if (!m_listLayout)
        return;

    // The click that removed an entry may still be running in its row.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // The old row exists until control returns to the event loop. Without its name
            // removed, rowOf could find it instead of the new row for the same entry.
            w->setObjectName(QString());
            w->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it does not delete the widget it
        // held, and a stretch item has no widget at all.
        delete item;
    }
    // These buttons belong to the rows just discarded; left in the hash, they would be dangling
    // pointers for the next setConfirming.
    m_deleteButtons.clear();
    QHash<QString, QPointer<VoiceNotePlayback>> oldPlayers;
    std::swap(oldPlayers, m_players);
    // A player is a child of its row and would be deleted with it. Moving it to the view has to
    // happen in this same call, before the event loop deletes the row.
    for (const QPointer<VoiceNotePlayback>& player : std::as_const(oldPlayers)) {
        if (player)
            player->setParent(this);
    }

    if (!entries.isEmpty()) {
        auto* heading = new SymbolLabel(QStringLiteral("list.star"),
                                        QStringLiteral("LISTA TWOICH DUŻYCH I MAŁYCH ZWYCIĘSTW"),
                                        textFont(11, QFont::ExtraBold, Design::sans, 0.8), Color::winGold());
        heading->setContentsMargins(0, 4, 0, 0);
        m_listLayout->addWidget(heading);

        // Gets all entries, not just those that will be shown, so a record is still judged against
        // times that the row limit hides.
        const WinBadges badges(entries);
        int rows = 0;
        for (const DayGroup& group : DoneListModel::days(entries, m_zone)) {
            // Stops before the heading, so no day title appears without rows under it. With a
            // limit of 3 and days of 2, 1 and 4 entries, the count is 3 after the second day and
            // the third day's heading is never made.
            if (m_shownRows >= 0 && rows >= m_shownRows)
                break;
            auto* day = label(DoneListModel::dayTitle(group.day, now, m_zone).toUpper(),
                              textFont(10.5, QFont::Bold, Design::sans, 0.8),
                              Color::withOpacity(Color::devaCream(), 0.75));
            day->setObjectName(QStringLiteral("day"));
            day->setContentsMargins(0, 6, 0, 0);
            m_listLayout->addWidget(day);
            for (const DoneEntry& e : group.entries) {
                // The counter moves only when there is a limit; at -1 the first test fails and
                // every row is made.
                if (m_shownRows >= 0 && rows++ >= m_shownRows)
                    break;
                if (e.voiceNote) {
                    const QString key = playerKey(e);
                    // take moves a surviving player from the old set to the new one, where makeRow
                    // will find it. What is left in oldPlayers afterwards has no row any more.
                    if (QPointer<VoiceNotePlayback> kept = oldPlayers.take(key))
                        m_players.insert(key, kept);
                }
                m_listLayout->addWidget(makeRow(e, badges));
            }
        }
        m_listLayout->addStretch(1);
    }
    // Reached by players whose entry was removed, whose file changed, or whose row fell beyond the
    // limit. The QPointer is null if a player was already destroyed.
    for (const QPointer<VoiceNotePlayback>& player : std::as_const(oldPlayers)) {
        if (player)
            player->deleteLater();
    }
}

// Expects rebuild to have put any surviving player into m_players first, and registers the new
// row's delete button and player for later calls.
QWidget* DoneListView::makeRow(const DoneEntry& e, const WinBadges& badges) {
    const WinBadge badge = badges.badge(e);
    auto* row = new Panel(Color::white(0.12), QColor());
    row->setObjectName(QStringLiteral("entry:") + e.id.toString(QUuid::WithoutBraces));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 12, 12, 12);
    line->setSpacing(12);
    line->addWidget(new BadgeDisc(badge), 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(5);
    auto* task = wrapping(label(e.task, textFont(15, QFont::DemiBold), Qt::white));
    task->setObjectName(QStringLiteral("task"));
    middle->addWidget(task);

    auto* meta = new QHBoxLayout;
    meta->setSpacing(6);
    auto* tag = new CapsuleTag(badge.label, badge.color);
    tag->setObjectName(QStringLiteral("badgeLabel"));
    meta->addWidget(tag, 0, Qt::AlignVCenter);
    auto* detail = label(DoneListModel::detailText(e, m_zone), textFont(11),
                         Color::withOpacity(Color::devaCream(), 0.75));
    detail->setObjectName(QStringLiteral("detail"));
    meta->addWidget(detail, 0, Qt::AlignVCenter);
    meta->addStretch(1);
    middle->addLayout(meta);

    // The button needs a linked text, both callbacks, and hasText confirming that the text still
    // exists. This is asked once per build, so a text deleted later keeps its button until the
    // next rebuild.
    if (e.writingId && m_openWriting && m_hasText && m_hasText(*e.writingId)) {
        PillButton::Look look =
            PillButton::capsuleLook(textFont(11.5, QFont::Bold), Color::oceanInk(), Color::winGold(), 9, 4);
        look.symbol = QStringLiteral("books.vertical.fill");
        look.symbolSize = 11.5 * symbolScale;
        auto* read = new PillButton(QStringLiteral("Czytaj tekst"), look);
        read->setObjectName(QStringLiteral("readText"));
        // Copied because e refers to an entry in the temporary list of day groups, which is gone
        // by the time the button is clicked.
        const QUuid writing = *e.writingId;
        read->setAction([this, writing] {
            if (m_openWriting)
                m_openWriting(writing);
        });
        middle->addWidget(read, 0, Qt::AlignLeft);
    }
    // A stored empty note is treated like a missing one, so it leaves no blank line in the row.
    if (e.note && !e.note->isEmpty()) {
        auto* note = wrapping(label(*e.note, textFont(11.5), Color::white(0.8)));
        note->setObjectName(QStringLiteral("note"));
        middle->addWidget(note);
    }
    if (e.voiceNote) {
        VoiceNotePlayback* player = m_players.value(playerKey(e));
        if (!player) {
            player = new VoiceNotePlayback(*e.voiceNote);
            // Registering the new player is what lets the next rebuild carry it over.
            m_players.insert(playerKey(e), player);
        }
        middle->addWidget(player);
        // A note whose file is gone shows nothing and takes no room.
        player->setVisible(player->note()->hasFile());
    }
    line->addLayout(middle, 1);
    line->addSpacing(4);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* worked = label(clockText(e.worked), textFont(19, QFont::Bold, Design::rounded), Qt::white);
    worked->setObjectName(QStringLiteral("worked"));
    right->addWidget(worked, 0, Qt::AlignRight);
    const QUuid id = e.id;
    // Comparing with m_confirming at creation keeps the question open when a redraw for some other
    // change replaces the row. An empty optional equals no id, so normally the button starts
    // closed.
    auto* trash = new DeleteButton(
        m_confirming == id, [this, id] { setConfirming(id); }, [this] { setConfirming(std::nullopt); },
        [this, id] {
            // The log signals the change before remove returns, so rebuild has already replaced
            // the rows here. This lambda's button is only marked for later deletion, and the call
            // below works on the new buttons.
            m_log->remove(id);
            setConfirming(std::nullopt);
        });
    m_deleteButtons.insert(id, trash);
    right->addWidget(trash, 0, Qt::AlignRight);
    right->addStretch(1);
    line->addLayout(right);
    return row;
}

// Updates every button, so at most one entry asks for confirmation: asking about a second one
// closes the first, and nullopt closes them all.
void DoneListView::setConfirming(const std::optional<QUuid>& id) {
    m_confirming = id;
    for (auto it = m_deleteButtons.cbegin(); it != m_deleteButtons.cend(); ++it)
        it.value()->setConfirming(id == it.key());
}
