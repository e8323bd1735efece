/*
 * Lists the solo records as cards, each with a painted face, an optional voice note and a row with
 * the beat and delete buttons. The cards are never updated in place: rebuild() throws them away
 * and makes new ones from the history and the done log. Changes in either arrive by signal and are
 * gathered into one rebuild in the next event loop round, while asking or cancelling a delete
 * rebuilds at once. The key in m_confirming is the one piece of card state that outlives a
 * rebuild.
 */
#include "solo/RecordsView.h"

#include "focus/FocusScreens.h"
#include "kit/DeleteButton.h"
#include "kit/DoneLog.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/SetupControls.h"
#include "kit/TextTime.h"
#include "kit/VoiceNoteControls.h"
#include "kit/WaveBlocks.h"
#include "platform/Symbols.h"
#include "solo/SoloHistory.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

using WaveStyle::textFont;

namespace {

QColor cream(double opacity) {
    return Color::withOpacity(Color::devaCream(), opacity);
}

} // namespace

// The painted part of a card: the name and the date of the newest attempt,
// the figures, the chart and the rule. One widget per card, so that a long
// list is built and laid out quickly.
class RecordFace : public QWidget {
public:
    // Everything shown is copied or formatted here, so the face doesn't refer to the row
    // afterwards. Without attempts the date stays empty, which also guards last() against an empty
    // list.
    explicit RecordFace(const SoloRecords::Row& row)
        : m_name(row.record.name.isEmpty() ? QStringLiteral("Zadanie bez nazwy") : row.record.name)
        , m_date(row.attempts.isEmpty() ? QString() : FocusScreens::attemptDate(row.attempts.last().finished))
        , m_rule(row.record.rule.value_or(QString()))
        , m_values(SoloRecords::chartValues(row))
        , m_best(row.record.best)
        , m_stats{{QStringLiteral("REKORD"), clockText(row.record.best)},
                  {QStringLiteral("OSTATNIO"), clockText(row.record.last)},
                  {QStringLiteral("RAZY"), QString::number(row.record.count)}} {
        setObjectName(QStringLiteral("face"));
        setAccessibleName(m_name);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The name and the rule wrap, so a narrower card needs a taller face.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString name() const { return m_name; }
    QString date() const { return m_date; }

    bool hasHeightForWidth() const override { return true; }
    // Rounded up, since a height cut to whole points could clip the last line.
    int heightForWidth(int width) const override { return int(std::ceil(layoutHeight(width))); }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }
    QSize minimumSizeHint() const override { return QSize(200, heightForWidth(200)); }

    bool event(QEvent* e) override {
        // The chart carries its own hover help.
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            // The chart is painted, not a widget, so its place is computed again for the hit test.
            // Without values the rect has no width and contains nothing, so no help appears.
            if (chartRect(width()).contains(help->pos()))
                QToolTip::showText(help->globalPos(),
                                   QStringLiteral("Kolejne próby — niższy słupek to szybszy czas"), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const qreal w = width();
        const qreal dateWidth = dateRoom();
        p.setPen(Qt::white);
        // The name wraps short of the date, so the two can't overlap. The height returned here
        // places everything below it.
        const qreal nameHeight = WaveStyle::wrappedText(&p, nameFont(), QPointF(0, 0), w - dateWidth, m_name);
        if (!m_date.isEmpty()) {
            p.setFont(dateFont());
            p.setPen(cream(0.7));
            const QFontMetricsF dm(dateFont());
            // On the name's first baseline.
            const qreal baseline = QFontMetricsF(nameFont()).ascent();
            p.drawText(QPointF(w - dm.horizontalAdvance(m_date), baseline), m_date);
        }
        // These steps repeat the sums in chartRect() and layoutHeight(). A gap changed here must
        // change there too, or the chart drifts off its row and the face gets the wrong height.
        qreal y = nameHeight + 8;
        qreal x = 0;
        const qreal statHeight = this->statHeight();
        for (int i = 0; i < 3; ++i) {
            const qreal sw = statWidth(i);
            const QRectF box(x, y, sw, statHeight);
            p.fillPath(WaveStyle::continuousRect(box, 9), Color::white(i == 0 ? 0.2 : 0.1));
            p.setFont(labelFont());
            p.setPen(i == 0 ? mint() : cream(0.8));
            const QFontMetricsF lm(labelFont());
            p.drawText(QPointF(x + 9, y + 5 + lm.ascent()), m_stats[i].first);
            p.setFont(valueFont());
            p.setPen(Qt::white);
            p.drawText(QPointF(x + 9, y + 5 + lm.height() + 1 + QFontMetricsF(valueFont()).ascent()),
                       m_stats[i].second);
            x += sw + 6;
        }
        const QRectF chart = chartRect(w);
        qreal bx = chart.left();
        for (double d : m_values) {
            // Each bar is scaled with the whole series in view and stands on the chart's bottom
            // edge.
            const qreal h = SoloRecords::barHeight(d, m_values);
            p.fillPath(WaveStyle::continuousRect(QRectF(bx, chart.bottom() - h, 6, h), 2),
                       SoloRecords::barIsRecord(d, m_best) ? mint() : cream(0.55));
            // A bar of 6 and a gap of 3, the same figures that chartRect() uses for the width.
            bx += 9;
        }
        y += statHeight;
        if (!m_rule.isEmpty()) {
            y += 8;
            const qreal glyph = 11 * 1.2;
            Symbols::draw(p, QRectF(0, y + 1, glyph, glyph), QStringLiteral("text.bubble.fill"),
                          Color::devaCream(), glyph);
            p.setPen(Color::white(0.92));
            // The text starts after the glyph and a gap of 6, so it has 19.2 points less than the
            // face. layoutHeight() measures with the same width; otherwise it could count too few
            // lines.
            WaveStyle::wrappedText(&p, ruleFont(), QPointF(glyph + 6, y), w - glyph - 6, m_rule);
        }
    }

private:
    static QFont nameFont() { return WaveStyle::textFont(16, QFont::Bold); }
    static QFont dateFont() { return WaveStyle::textFont(10.5); }
    static QFont labelFont() { return WaveStyle::textFont(8.5, QFont::Bold, WaveStyle::Design::sans, 0.5); }
    static QFont valueFont() { return WaveStyle::textFont(14, QFont::Bold, WaveStyle::Design::monoDigits); }
    static QFont ruleFont() { return WaveStyle::textFont(12.5); }

    qreal dateRoom() const {
        // Includes a gap of 8 before the date; without a date the name gets the full width.
        return m_date.isEmpty() ? 0 : QFontMetricsF(dateFont()).horizontalAdvance(m_date) + 8;
    }
    qreal statHeight() const {
        // Padding of 5 above and below and 1 between label and value, as paintEvent() places them.
        return 5 + QFontMetricsF(labelFont()).height() + 1 + QFontMetricsF(valueFont()).height() + 5;
    }
    qreal statWidth(int i) const {
        // The wider of label and value decides, plus 9 points of padding on either side.
        return 18 + std::max(QFontMetricsF(labelFont()).horizontalAdvance(m_stats[i].first),
                             QFontMetricsF(valueFont()).horizontalAdvance(m_stats[i].second));
    }
    QRectF chartRect(qreal w) const {
        const int n = int(m_values.size());
        // Five values take 5 × 6 + 4 × 3 = 42 points. The check for none avoids a width of -3.
        const qreal cw = n > 0 ? n * 6 + (n - 1) * 3 : 0;
        const qreal nameHeight = WaveStyle::wrappedHeight(nameFont(), m_name, w - dateRoom());
        // Centres the band of 30 on the row of figures; the chart itself is aligned to the right
        // edge.
        const qreal top = nameHeight + 8 + (statHeight() - 30) / 2;
        return QRectF(w - cw, top, cw, 30);
    }
    qreal layoutHeight(qreal w) const {
        qreal h = WaveStyle::wrappedHeight(nameFont(), m_name, w - dateRoom()) + 8 + statHeight();
        if (!m_rule.isEmpty())
            h += 8 + WaveStyle::wrappedHeight(ruleFont(), m_rule, w - 11 * 1.2 - 6);
        return h;
    }

    QString m_name;
    QString m_date;
    QString m_rule;
    QVector<double> m_values;
    double m_best;
    std::pair<QString, QString> m_stats[3];
};

RecordsView::RecordsView(SoloHistory* history, DoneLog* log, std::function<void()> back, Beat beat,
                         std::function<void()> newTask, std::function<void()> close, bool scrolls,
                         QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_log(log)
    , m_beat(std::move(beat)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);
    WaveHeader header = waveHeader(std::move(back), QStringLiteral("flag.checkered"),
                                   QStringLiteral("WŁASNE ZADANIE"), std::move(close));
    column->addLayout(header.row);
    column->addWidget(WaveStyle::label(QStringLiteral("Twoje rekordy"),
                                       textFont(30, QFont::Bold, WaveStyle::Design::serif), Qt::white));
    column->addWidget(
        WaveStyle::wrappingLabel(QStringLiteral("Wybierz zadanie i pobij swój czas — albo zacznij nowe."),
                                 textFont(13, QFont::DemiBold), Color::hex(0xFFE3B0)));
    PillButton::Look look =
        PillButton::capsuleLook(textFont(15, QFont::Bold), Color::oceanInk(), Color::devaCream(), 0, 11);
    look.symbol = QStringLiteral("plus.circle.fill");
    look.stretch = true;
    m_newTask = new PillButton(QStringLiteral("Nowe zadanie"), look);
    m_newTask->setObjectName(QStringLiteral("newTask"));
    m_newTask->setAction(std::move(newTask));
    column->addWidget(m_newTask);

    auto* list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    m_empty = WaveStyle::wrappingLabel(
        QStringLiteral("Brak rekordów. Zacznij nowe zadanie — po „Zadanie wykonane” pojawi się tutaj."),
        textFont(13), cream(0.85));
    m_empty->setObjectName(QStringLiteral("empty"));
    m_empty->setAlignment(Qt::AlignHCenter);
    m_list->addWidget(m_empty);
    // Cards keep their own height at the top of the list.
    m_list->addStretch(1);
    auto* scroll = new OptionalScroll(scrolls, [list] { return list; });
    if (scroll->scrollArea())
        WaveStyle::quietScrollBar(scroll->scrollArea()->verticalScrollBar());
    column->addWidget(scroll, 1);
    // Without scrolling, this stretch shares the spare height with the list.
    if (!scrolls)
        column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(waveColumn(content, this));

    const auto later = [this] {
        // A delete runs inside a card's own button: the cards go after it returns.
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        // With this view as its context, the timer won't fire after the view is gone. The flag is
        // cleared before rebuilding, so a change during the rebuild can queue another.
        QTimer::singleShot(0, this, [this] {
            m_rebuildQueued = false;
            rebuild();
        });
    };
    connect(m_history, &SoloHistory::recordsChanged, this, later);
    connect(m_log, &DoneLog::entriesChanged, this, later);
    rebuild();
}

QStringList RecordsView::cardKeys() const {
    QStringList keys;
    for (const QWidget* c : m_cards)
        keys << c->property("key").toString();
    return keys;
}

QString RecordsView::cardName(const QString& key) const {
    const QWidget* c = card(key);
    // The face is found by its object name, and its accessible name holds the title as shown,
    // placeholder included. An unknown key gives an empty string.
    const QWidget* face = c ? c->findChild<QWidget*>(QStringLiteral("face")) : nullptr;
    return face ? face->accessibleName() : QString();
}

QWidget* RecordsView::card(const QString& key) const {
    for (QWidget* c : m_cards)
        if (c->property("key").toString() == key)
            return c;
    return nullptr;
}

void RecordsView::rebuild() {
    // Asking and cancelling call this from a button inside one of these cards, so the cards are
    // only marked for deletion and hidden until the event loop removes them. Deleting them here
    // would destroy the button while its callback still runs.
    for (QWidget* c : std::as_const(m_cards)) {
        m_list->removeWidget(c);
        c->hide();
        c->deleteLater();
    }
    m_cards.clear();
    const QVector<SoloRecords::Row> rows = SoloRecords::rows(m_history->records(), m_log->entries());
    m_empty->setVisible(rows.isEmpty());
    for (const SoloRecords::Row& row : rows) {
        QWidget* c = makeCard(row);
        // The list holds the empty label first and the stretch last. With two items the first card
        // goes to index 1, the next to index 2, so the rows keep their order.
        m_list->insertWidget(m_list->count() - 1, c);
        m_cards << c;
    }
}

QWidget* RecordsView::makeCard(const SoloRecords::Row& row) {
    auto* card = new TintPanel(14, 0.12);
    // Lets card() and cardKeys() identify a card without a class of its own.
    card->setProperty("key", row.id);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    const SoloRecord& r = row.record;
    column->addWidget(new RecordFace(row));
    if (r.voiceNote)
        column->addWidget(new VoiceNotePlayback(*r.voiceNote));

    auto* actions = new QHBoxLayout;
    // Worked out once per build, so the time on the button and the one handed to m_beat are the
    // same.
    const double target = SoloResult::targetFor(r.best);
    PillButton::Look look =
        PillButton::capsuleLook(textFont(13, QFont::DemiBold), Color::devaCream(), Color::clear(), 14, 7);
    look.symbol = QStringLiteral("flag.checkered");
    look.stroke = cream(0.7);
    auto* beat = new PillButton(QStringLiteral("Pobij · cel ") + clockText(target), look);
    beat->setObjectName(QStringLiteral("beat"));
    // Copied, because the row belongs to a list that ends with rebuild(). This is the raw name: a
    // nameless task passes an empty string, not the placeholder on its face.
    const QString taskName = r.name;
    beat->setAction([this, taskName, target] {
        if (m_beat)
            m_beat(taskName, target);
    });
    actions->addWidget(beat, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    const QString key = row.id;
    // A single key is remembered, so asking on one card withdraws the question from another. When
    // nothing is being asked, the empty optional equals no key.
    const bool asking = m_confirming == key;
    if (asking) {
        auto* question = WaveStyle::label(QStringLiteral("Usunąć rekord, próby i nagranie?"), textFont(10.5),
                                          Color::hex(0xFFE3B0));
        question->setObjectName(QStringLiteral("question"));
        actions->addWidget(question, 0, Qt::AlignVCenter);
    }
    auto* remove = new DeleteButton(
        asking,
        [this, key] {
            // The key is set before the rebuild, which then makes this card again with its
            // question showing.
            m_confirming = key;
            rebuild();
        },
        [this] {
            m_confirming.reset();
            rebuild();
        },
        [this, key] {
            // Cleared first, so no later rebuild asks about a removed task. There is no direct
            // rebuild here: the cards follow through the change signals connected in the
            // constructor.
            m_confirming.reset();
            m_log->removeTask(key);
            m_history->remove(key);
        });
    remove->setObjectName(QStringLiteral("delete"));
    actions->addWidget(remove, 0, Qt::AlignVCenter);
    column->addLayout(actions);
    return card;
}
