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
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using WaveStyle::textFont;

namespace {

QColor cream(double opacity) {
    return Color::withOpacity(Color::devaCream(), opacity);
}

QWidget* stat(const QString& label, const QString& value, bool highlight) {
    auto* box = new TintPanel(9, highlight ? 0.2 : 0.1);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(9, 5, 9, 5);
    column->setSpacing(1);
    column->addWidget(WaveStyle::label(label.toUpper(),
                                       textFont(8.5, QFont::Bold, WaveStyle::Design::sans, 0.5),
                                       highlight ? mint() : cream(0.8)));
    auto* v = WaveStyle::label(value, textFont(14, QFont::Bold, WaveStyle::Design::monoDigits), Qt::white);
    v->setObjectName(QStringLiteral("statValue"));
    column->addWidget(v);
    return box;
}

} // namespace

// The bars of the latest attempts: lower is faster, mint where a run equals the record.
class AttemptsChart : public QWidget {
public:
    AttemptsChart(QVector<double> values, double best)
        : m_values(std::move(values))
        , m_best(best) {
        setObjectName(QStringLiteral("chart"));
        setToolTip(QStringLiteral("Kolejne próby — niższy słupek to szybszy czas"));
        const int n = int(m_values.size());
        setFixedSize(n > 0 ? n * 6 + (n - 1) * 3 : 0, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        qreal x = 0;
        for (double d : m_values) {
            const qreal h = SoloRecords::barHeight(d, m_values);
            p.fillPath(WaveStyle::continuousRect(QRectF(x, 30 - h, 6, h), 2),
                       SoloRecords::barIsRecord(d, m_best) ? mint() : cream(0.55));
            x += 9;
        }
    }

private:
    QVector<double> m_values;
    double m_best;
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

QWidget* RecordsView::card(const QString& key) const {
    for (QWidget* c : m_cards)
        if (c->property("key").toString() == key)
            return c;
    return nullptr;
}

void RecordsView::rebuild() {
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
        m_list->insertWidget(m_list->count() - 1, c);
        m_cards << c;
    }
}

QWidget* RecordsView::makeCard(const SoloRecords::Row& row) {
    auto* card = new TintPanel(14, 0.12);
    card->setProperty("key", row.id);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    const SoloRecord& r = row.record;

    auto* nameRow = new QHBoxLayout;
    auto* name = WaveStyle::wrappingLabel(r.name.isEmpty() ? QStringLiteral("Zadanie bez nazwy") : r.name,
                                          textFont(16, QFont::Bold), Qt::white);
    name->setObjectName(QStringLiteral("name"));
    nameRow->addWidget(name, 1, Qt::AlignTop);
    if (!row.attempts.isEmpty()) {
        auto* date = WaveStyle::label(FocusScreens::attemptDate(row.attempts.last().finished), textFont(10.5),
                                      cream(0.7));
        date->setObjectName(QStringLiteral("date"));
        nameRow->addWidget(date, 0, Qt::AlignTop);
    }
    column->addLayout(nameRow);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(6);
    figures->addWidget(stat(QStringLiteral("Rekord"), clockText(r.best), true), 0, Qt::AlignVCenter);
    figures->addWidget(stat(QStringLiteral("Ostatnio"), clockText(r.last), false), 0, Qt::AlignVCenter);
    figures->addWidget(stat(QStringLiteral("Razy"), QString::number(r.count), false), 0, Qt::AlignVCenter);
    figures->addStretch(1);
    figures->addWidget(new AttemptsChart(SoloRecords::chartValues(row), r.best), 0, Qt::AlignBottom);
    column->addLayout(figures);

    if (r.rule && !r.rule->isEmpty()) {
        auto* ruleRow = new QHBoxLayout;
        ruleRow->setSpacing(6);
        auto* mark = new QLabel;
        mark->setFont(Symbols::font(11 * 1.2));
        mark->setText(Symbols::glyph(QStringLiteral("text.bubble.fill")));
        WaveStyle::setTextColor(mark, Color::devaCream());
        ruleRow->addWidget(mark, 0, Qt::AlignTop);
        auto* rule = WaveStyle::wrappingLabel(*r.rule, textFont(12.5), Color::white(0.92));
        rule->setObjectName(QStringLiteral("rule"));
        ruleRow->addWidget(rule, 1);
        column->addLayout(ruleRow);
    }
    if (r.voiceNote)
        column->addWidget(new VoiceNotePlayback(*r.voiceNote));

    auto* actions = new QHBoxLayout;
    const double target = SoloResult::targetFor(r.best);
    PillButton::Look look =
        PillButton::capsuleLook(textFont(13, QFont::DemiBold), Color::devaCream(), Color::clear(), 14, 7);
    look.symbol = QStringLiteral("flag.checkered");
    look.stroke = cream(0.7);
    auto* beat = new PillButton(QStringLiteral("Pobij · cel ") + clockText(target), look);
    beat->setObjectName(QStringLiteral("beat"));
    const QString taskName = r.name;
    beat->setAction([this, taskName, target] {
        if (m_beat)
            m_beat(taskName, target);
    });
    actions->addWidget(beat, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    const QString key = row.id;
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
            m_confirming = key;
            rebuild();
        },
        [this] {
            m_confirming.reset();
            rebuild();
        },
        [this, key] {
            m_confirming.reset();
            m_log->removeTask(key);
            m_history->remove(key);
        });
    remove->setObjectName(QStringLiteral("delete"));
    actions->addWidget(remove, 0, Qt::AlignVCenter);
    column->addLayout(actions);
    return card;
}
