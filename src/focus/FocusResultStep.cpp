/*
 * Shows how a stopped attempt went and lets the user save or burn it. The constructor builds one
 * of two upper parts by the kind of timer, then the shared lower part, then connects the refresh
 * methods and runs each once, so the first fill and later updates take the same path. Parts that
 * come and go sit in host widgets, which keep their place in the column while the content is
 * deleted and rebuilt. The outcome and the choice stay in the model and the attempts in the store;
 * this widget only reads them and passes clicks on.
 */
#include "focus/FocusResultStep.h"

#include "engine/ChatWidgets.h"
#include "focus/EffortStore.h"
#include "focus/FocusScreens.h"
#include "focus/FocusTimerModel.h"
#include "focus/FocusWidgets.h"
#include "kit/Palette.h"
#include "kit/SaveOrBurn.h"
#include "kit/TextTime.h"
#include "platform/Clock.h"
#include "platform/Symbols.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

using FocusWidgets::text;
using WaveStyle::Design;
using WaveStyle::textFont;

namespace {

QColor cream(double opacity) {
    return Color::withOpacity(Color::devaCream(), opacity);
}

QLabel* timeLabel(double seconds, QWidget* parent) {
    QLabel* l =
        text(clockText(seconds), textFont(52, QFont::Bold, Design::monoDigits), Qt::white, false, parent);
    l->setObjectName(QStringLiteral("time"));
    return l;
}

QLabel* taskLabel(const QString& task, QWidget* parent) {
    QLabel* l = text(task, textFont(13), cream(0.85), true, parent);
    l->setObjectName(QStringLiteral("resultTask"));
    return l;
}

QLabel* smallCaps(const QString& value, const QColor& color, QWidget* parent) {
    return text(value.toUpper(), textFont(9.5, QFont::Bold, Design::sans, 0.6), color, false, parent);
}

} // namespace

// The medal.

MedalDisc::MedalDisc(qint64 rank, QWidget* parent)
    : QWidget(parent)
    , m_rank(rank) {
    setFixedSize(52, 52);
}

void MedalDisc::paintEvent(QPaintEvent*) {
    const FocusScreens::Medal m = FocusScreens::medal(m_rank);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m.disc);
    p.drawEllipse(QRectF(rect()));
    Symbols::draw(p, QRectF(rect()), m.symbol, Color::oceanInk(), 22 * 1.25);
}

// The result.

FocusResultStep::FocusResultStep(FocusTimerModel* model, EffortStore* efforts, std::function<bool()> copied,
                                 std::function<void()> setCopied, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_efforts(efforts)
    , m_copied(std::move(copied))
    , m_setCopied(std::move(setCopied)) {
    // Has to come first: buildRace and buildOther fetch this column back through layout().
    QBoxLayout* col = FocusWidgets::column(this, 12);
    // Without an outcome the build methods would read an empty optional. Returning here also skips
    // the connections, so the refresh methods, which use widgets made below, are not reached.
    if (!model->outcome()) {
        col->addStretch(1);
        return;
    }
    if (model->kind() == TimerKind::race)
        buildRace(this);
    else
        buildOther(this);

    // Stays in place between the result and the save or burn choice; refreshInsight swaps what is
    // inside and hides the host when there is nothing to show.
    m_insightHost = new QWidget(this);
    FocusWidgets::column(m_insightHost, 0);
    col->addWidget(m_insightHost);

    SaveOrBurnTexts texts;
    texts.hint =
        QStringLiteral("Zapisz: czas trafi do historii tego zadania · Spal: nic się nie zapisze (np. próba "
                       "na test)");
    texts.savedText = QStringLiteral("Zapisano w historii czasów.");
    texts.burnedText = QStringLiteral("Spalone. Ten czas nie został zapisany.");
    // Both actions only tell the model; refreshChoice copies the model's choice back when
    // choiceChanged arrives.
    m_saveOrBurn = new SaveOrBurn(
        model->choice(), [model] { model->setChoice(ResultChoice::saved); }, [model] { model->burn(); },
        texts, this);
    col->addWidget(m_saveOrBurn);

    m_pills = new QWidget(this);
    m_pills->setObjectName(QStringLiteral("pills"));
    QBoxLayout* pills = FocusWidgets::row(m_pills, 10);
    pills->setContentsMargins(0, 4, 0, 0);
    m_again = FocusWidgets::pill(
        QStringLiteral("Jeszcze raz"), false, [model] { model->again(); }, m_pills);
    m_again->setObjectName(QStringLiteral("again"));
    pills->addWidget(m_again);
    if (!model->competitive()) {
        // The copied flag lives with the caller, so a step built anew after copying starts with
        // the copied title.
        m_share = FocusWidgets::pill(m_copied() ? QStringLiteral("Skopiowano")
                                                : QStringLiteral("Podziel się wynikiem"),
                                     false, {}, m_pills);
        m_share->setObjectName(QStringLiteral("share"));
        // Set after the pill exists, since the action changes the pill's own title through
        // m_share. The summary is asked for at the click, not when the pill is built.
        m_share->setAction([this] {
            copyToPasteboard(m_model->summary());
            m_setCopied();
            m_share->setText(QStringLiteral("Skopiowano"));
        });
        pills->addWidget(m_share);
    }
    pills->addStretch(1);
    m_finish = FocusWidgets::pill(
        FocusScreens::finishTitle(*model), true,
        [model] {
            // Tested at the click, as calling an empty std::function throws.
            if (model->onFinish)
                model->onFinish();
        },
        m_pills);
    m_finish->setObjectName(QStringLiteral("finish"));
    pills->addWidget(m_finish);
    col->addWidget(m_pills);
    col->addStretch(1);

    // The widgets that the refresh methods use exist by now. The three calls after the connections
    // give the first content, for which no signal need arrive.
    connect(efforts, &EffortStore::segmentsChanged, this, &FocusResultStep::refreshStore);
    connect(model, &FocusTimerModel::insightChanged, this, &FocusResultStep::refreshInsight);
    connect(model, &FocusTimerModel::loadingInsightChanged, this, &FocusResultStep::refreshInsight);
    connect(model, &FocusTimerModel::choiceChanged, this, &FocusResultStep::refreshChoice);
    refreshStore();
    refreshInsight();
    refreshChoice();
}

void FocusResultStep::buildRace(QWidget* box) {
    auto* col = static_cast<QBoxLayout*>(box->layout());
    // The constructor has checked that there is an outcome, so this needs no test of its own.
    const EffortOutcome& o = *m_model->outcome();
    auto* head = new QWidget(box);
    QBoxLayout* row = FocusWidgets::row(head, 10);
    m_medal = new MedalDisc(o.rank, head);
    row->addWidget(m_medal, 0, Qt::AlignVCenter);
    auto* titles = new QWidget(head);
    QBoxLayout* titleCol = FocusWidgets::column(titles, 2);
    m_headline = text(FocusScreens::raceHeadline(o), textFont(26, QFont::Bold, Design::serif), Qt::white,
                      true, titles);
    m_headline->setObjectName(QStringLiteral("headline"));
    titleCol->addWidget(m_headline);
    titleCol->addWidget(taskLabel(m_model->task(), titles));
    row->addWidget(titles, 1, Qt::AlignVCenter);
    col->addWidget(head);
    col->addWidget(timeLabel(o.seconds, box));

    // The tiles tell the outcome as it was at the stop, also after a burn.
    m_tiles = new QWidget(box);
    m_tiles->setObjectName(QStringLiteral("tiles"));
    QBoxLayout* tiles = FocusWidgets::row(m_tiles, 8);
    for (const auto& [label, value] : FocusScreens::stats(o, m_efforts->segment(m_model->task()))) {
        auto* tile = new RoundedBox(12, Color::white(0.12), QColor(), 1, m_tiles);
        // tiles() reads these two properties back, so it needs no search through the labels inside
        // the tile.
        tile->setProperty("label", label);
        tile->setProperty("value", value);
        QBoxLayout* t = FocusWidgets::column(tile, 2);
        t->setContentsMargins(12, 8, 12, 8);
        t->addWidget(smallCaps(label, cream(0.8), tile));
        t->addWidget(text(value, textFont(16, QFont::Bold, Design::monoDigits), Qt::white, false, tile));
        tiles->addWidget(tile, 1);
    }
    col->addWidget(m_tiles);

    // Empty for now: refreshStore puts the card in, and leaves the host empty when the task has no
    // races to list.
    m_attemptsHost = new QWidget(box);
    FocusWidgets::column(m_attemptsHost, 0);
    col->addWidget(m_attemptsHost);
}

void FocusResultStep::buildOther(QWidget* box) {
    auto* col = static_cast<QBoxLayout*>(box->layout());
    m_headline = text(FocusScreens::otherHeadline(m_model->kind(), m_model->stepsDone()),
                      textFont(30, QFont::Bold, Design::serif), Qt::white, true, box);
    m_headline->setObjectName(QStringLiteral("headline"));
    col->addWidget(m_headline);
    col->addWidget(taskLabel(m_model->task(), box));
    col->addWidget(timeLabel(m_model->outcome()->seconds, box));
    m_sentence = text(QString(), textFont(14), Color::white(0.92), true, box);
    m_sentence->setObjectName(QStringLiteral("sentence"));
    col->addWidget(m_sentence);
}

// Gives an empty list for zone and steps, which have no tiles. The property holds the label as it
// was given, so it is put in upper case here, as smallCaps does for the screen.
QList<QPair<QString, QString>> FocusResultStep::tiles() const {
    QList<QPair<QString, QString>> out;
    if (!m_tiles)
        return out;
    for (const QWidget* tile : m_tiles->findChildren<RoundedBox*>(QString(), Qt::FindDirectChildrenOnly))
        out.append({tile->property("label").toString().toUpper(), tile->property("value").toString()});
    return out;
}

// One half applies at a time: the sentence exists for zone and steps, the attempts host for races,
// and the other pointer is null.
void FocusResultStep::refreshStore() {
    if (m_sentence)
        m_sentence->setText(m_model->kind() == TimerKind::zone
                                ? FocusScreens::zoneSentence(m_efforts->zoneToday(m_model->clock().now()))
                                : FocusScreens::stepsSentence());
    if (!m_attemptsHost)
        return;
    // Deleting a widget also takes it out of its parent and layout. The pointer is cleared at
    // once, because the early return below would otherwise leave attemptsCard() with a dangling
    // one.
    delete m_attempts;
    m_attempts = nullptr;
    // Looked up anew on each refresh, since the store drops a task with its last attempt; a null
    // segment then gives no rows and no card.
    const TaskSegment* segment = m_efforts->segment(m_model->task());
    const QList<FocusScreens::AttemptRow> rows =
        segment ? FocusScreens::lastRaces(*segment) : QList<FocusScreens::AttemptRow>();
    if (rows.isEmpty())
        return;
    auto* card = new RoundedBox(12, Color::white(0.1), QColor(), 1, m_attemptsHost);
    card->setObjectName(QStringLiteral("attempts"));
    QBoxLayout* col = FocusWidgets::column(card, 5);
    col->setContentsMargins(12, 12, 12, 12);
    col->addWidget(FocusWidgets::heading(QStringLiteral("OSTATNIE PRÓBY"), 0.8, card));
    for (const FocusScreens::AttemptRow& r : rows) {
        auto* line = new QWidget(card);
        line->setObjectName(QStringLiteral("attempt"));
        line->setProperty("trophy", r.trophy);
        QBoxLayout* l = FocusWidgets::row(line, 6);
        l->addWidget(text(r.date, textFont(12), cream(0.85), false, line));
        l->addStretch(1);
        if (r.trophy)
            l->addWidget(WaveStyle::label(Symbols::glyph(QStringLiteral("trophy.fill")),
                                          Symbols::font(10 * 1.2), Color::hex(0xFFD27A), line));
        l->addWidget(text(r.clock, textFont(13, r.newest ? QFont::Bold : QFont::Normal, Design::monoDigits),
                          Qt::white, false, line));
        col->addWidget(line);
    }
    m_attempts = card;
    m_attemptsHost->layout()->addWidget(card);
    // The host may be on screen already, and a child added to a visible parent stays hidden until
    // it is shown.
    card->show();
}

// Serves both insight signals, so it rebuilds from the model's present state whichever came first:
// loading wins over sections, and with neither the host is hidden.
void FocusResultStep::refreshInsight() {
    delete m_insight;
    m_insight = nullptr;
    if (m_model->loadingInsight()) {
        auto* row = new QWidget(m_insightHost);
        row->setObjectName(QStringLiteral("insightLoading"));
        QBoxLayout* l = FocusWidgets::row(row, 8);
        l->addWidget(new ActivitySpinner(Color::devaCream(), row), 0, Qt::AlignVCenter);
        l->addWidget(
            text(QStringLiteral("Szukam w bazie wiedzy…"), textFont(12), Color::devaCream(), false, row));
        l->addStretch(1);
        m_insight = row;
    } else if (!m_model->insight().isEmpty()) {
        auto* card = new RoundedBox(14, Color::white(0.12), cream(0.3), 1, m_insightHost);
        card->setObjectName(QStringLiteral("insight"));
        QBoxLayout* col = FocusWidgets::column(card, 9);
        col->setContentsMargins(14, 14, 14, 14);
        col->addWidget(FocusWidgets::heading(QStringLiteral("Z BAZY WIEDZY"), 0.85, card));
        for (const EngineSection& s : m_model->insight()) {
            auto* section = new QWidget(card);
            QBoxLayout* sc = FocusWidgets::column(section, 2);
            sc->addWidget(smallCaps(
                s.label, s.kind == QLatin1String("limit") ? Color::hex(0xFFD2BF) : Color::hex(0xFFE3B0),
                section));
            sc->addWidget(text(s.text, textFont(13), Qt::white, true, section));
            col->addWidget(section);
        }
        // Without sources there is no label at all, as an empty one would still take up spacing in
        // the card.
        if (!m_model->insightSources().isEmpty()) {
            QLabel* sources = text(FocusScreens::sourcesLine(m_model->insightSources()), textFont(10.5),
                                   cream(0.75), true, card);
            sources->setObjectName(QStringLiteral("sources"));
            col->addWidget(sources);
        }
        m_insight = card;
    }
    if (m_insight) {
        m_insightHost->layout()->addWidget(m_insight);
        m_insight->show(); // at once, not on the next pass of the event loop
    }
    // A hidden host takes no room and the column drops its spacing as well, so no double gap of 12
    // is left above the choice.
    m_insightHost->setVisible(bool(m_insight));
}

void FocusResultStep::refreshChoice() {
    m_saveOrBurn->setChoice(m_model->choice());
    // The pills have the enabled look for any choice but open, so the row changes once the time is
    // saved or burned.
    WaveStyle::setEnabledLook(m_pills, m_model->choice() != ResultChoice::open);
}
