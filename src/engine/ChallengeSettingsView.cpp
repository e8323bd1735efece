/*
 * Builds a fixed-size settings form over a ChallengeStore and keeps the two in step. Edits go to
 * the store's setters, and the store's change signals lead to refresh, which copies its values
 * into the widgets. The constructor creates every widget before its final refresh, since refresh
 * touches nearly all of them. Saving and deleting the key finish in callbacks: m_keyBusy disables
 * both buttons until the answer arrives, and the message label then shows the outcome.
 */
#include "engine/ChallengeSettingsView.h"

#include "engine/ChallengeStore.h"
#include "engine/ChatWidgets.h"
#include "kit/Palette.h"
#include "kit/WaveStyle.h"
#include "platform/Symbols.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

using WaveStyle::textFont;

namespace {

// The colour is built on first use rather than during static initialisation, so it does not depend
// on the order in which other units start.
const QColor& secondary() {
    static const QColor c = Color::black(0.5);
    return c;
}

const QColor& systemGreen() {
    static const QColor c = Color::hex(0x248A3D);
    return c;
}

QLabel* explanation(const QString& text, QWidget* parent) {
    return ChatWidgets::text(text, textFont(11), secondary(), true, false, parent);
}

// One titled group of the form: its heading and a rounded box of rows.
QVBoxLayout* section(const QString& title, QVBoxLayout* form, QWidget* parent) {
    QLabel* heading =
        ChatWidgets::text(title, textFont(12, QFont::DemiBold), Color::black(0.7), false, false, parent);
    heading->setContentsMargins(6, 0, 0, 0);
    form->addWidget(heading);
    auto* box = new RoundedBox(8, Qt::white, Color::black(0.08), 1, parent);
    // Widgets added to the returned layout become children of the box, even when they were created
    // with the form as parent.
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(7);
    form->addWidget(box);
    form->addSpacing(3);
    return rows;
}

// Returns the widget so that a whole row can be shown or hidden at once, and hands its layout back
// through row. The widget owns that layout, so the caller must not delete it.
QWidget* bareRow(QWidget* parent, QHBoxLayout*& row) {
    auto* w = new QWidget(parent);
    row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return w;
}

// Controls never give up height when the form is full: text may wrap, a
// field or a button is never squeezed.
void keepHeight(QWidget* control) {
    // The hint is read once, so the control's font and text must be set before the call.
    control->setMinimumHeight(control->sizeHint().height());
}

} // namespace

// Trims tabs and Unicode space separators, the no-break space included, from both ends. Unlike
// QString::trimmed it keeps line breaks: " ab\n" becomes "ab\n".
QString ChallengeSettingsView::withoutHorizontalSpace(const QString& text) {
    const auto horizontal = [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && horizontal(text.at(from)))
        ++from;
    // The bound is from, not 0: for text that is all spaces the first loop has already met to, so
    // this one does not run and the result is empty.
    while (to > from && horizontal(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

QString ChallengeSettingsView::profileSummary(const ChallengeStore& store) {
    if (!store.hasProfile())
        return QStringLiteral("Brak profilu");
    QString label;
    // Labels come from the option list, and the first matching id wins. An id found in no option
    // leaves the label empty, so the summary then starts with the separator.
    for (const RoleOption& r : roleOptions()) {
        if (r.id == store.profile().role) {
            label = r.label;
            break;
        }
    }
    return label + QStringLiteral(" · ") + store.profile().area;
}

QString ChallengeSettingsView::spendingText(double spentToday) {
    // asprintf writes a decimal point whatever the locale, so 0.01234 shows as 0.0123. The text is
    // a format string: a literal percent sign in it would have to be doubled.
    return QString::asprintf(
        "Wydano dziś: %.4f USD. Szkic powstaje na Claude Sonnet 5.5, poprawki na Claude Opus "
        "5.5; przy małym budżecie tylko Sonnet, bez budżetu tryb offline.",
        spentToday);
}

// The store is held by plain pointer and read on each refresh, so it must outlive the view.
// editProfile may be empty; the button then does nothing.
ChallengeSettingsView::ChallengeSettingsView(ChallengeStore* store, std::function<void()> editProfile,
                                             QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_editProfileAction(std::move(editProfile)) {
    setObjectName(QStringLiteral("challengeSettings"));
    setFixedSize(width, height);
    // The palette's window colour is painted only because auto-fill is on; the background needs
    // both.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::hex(0xF2F2F4));
    setPalette(pal);

    auto* form = new QVBoxLayout(this);
    // Tight enough that the key rows and the message fit together in the fixed size.
    form->setContentsMargins(18, 12, 18, 10);
    form->setSpacing(5);

    // Generator.
    QVBoxLayout* gen = section(QStringLiteral("Generator wyzwań"), form, this);
    m_switch = new QCheckBox(QStringLiteral("Generuj wyzwania przez Claude"), this);
    m_switch->setObjectName(QStringLiteral("useLLM"));
    m_switch->setFont(textFont(13));
    // Set before the signal is connected, so showing the initial state does not write it back to
    // the store.
    m_switch->setChecked(m_store->useLLM());
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { m_store->setUseLLM(on); });
    gen->addWidget(m_switch);
    gen->addWidget(
        explanation(QStringLiteral("Gdy włączone, profil (rola, obszar, poziom, czas) i opis sytuacji "
                                   "trafiają do Anthropic API. Gdy wyłączone, wyzwania powstają offline z "
                                   "narzędzi bazy wiedzy."),
                    this));

    // Key.
    QVBoxLayout* key = section(QStringLiteral("Klucz API Anthropic"), form, this);
    // bareRow fills this pointer through its reference parameter; it is null only until the next
    // line.
    QHBoxLayout* stored = nullptr;
    m_storedRow = bareRow(this, stored);
    m_storedRow->setObjectName(QStringLiteral("storedKey"));
    stored->addWidget(new SymbolLabel(QStringLiteral("key.fill"),
                                      QStringLiteral("Klucz zapisany w Pęku kluczy"), textFont(13),
                                      systemGreen(), m_storedRow));
    stored->addStretch(1);
    m_deleteKey = new QPushButton(QStringLiteral("Usuń klucz"), m_storedRow);
    m_deleteKey->setObjectName(QStringLiteral("deleteKey"));
    WaveStyle::setTextColor(m_deleteKey, Color::hex(0xD70015));
    connect(m_deleteKey, &QPushButton::clicked, this, &ChallengeSettingsView::deleteKey);
    stored->addWidget(m_deleteKey);
    key->addWidget(m_storedRow);

    // The counterpart of the stored-key row: refresh shows exactly one of the two, depending on
    // whether the store has a key.
    m_entryRows = new QWidget(this);
    auto* entry = new QVBoxLayout(m_entryRows);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(7);
    m_keyField = new QLineEdit(m_entryRows);
    m_keyField->setObjectName(QStringLiteral("keyField"));
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setPlaceholderText(QStringLiteral("Wklej klucz API"));
    m_keyField->setFont(textFont(13));
    // Fires for clear() as well as for typing, so m_keyInput follows the field in both cases. The
    // refresh is needed because the save button is enabled only for non-blank input.
    connect(m_keyField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_keyInput = text;
        refresh();
    });
    entry->addWidget(m_keyField);
    m_saveKey = new QPushButton(QStringLiteral("Zapisz w Pęku kluczy"), m_entryRows);
    m_saveKey->setObjectName(QStringLiteral("saveKey"));
    connect(m_saveKey, &QPushButton::clicked, this, &ChallengeSettingsView::saveKey);
    entry->addWidget(m_saveKey, 0, Qt::AlignLeft);
    key->addWidget(m_entryRows);
    key->addWidget(
        explanation(QStringLiteral("Klucz jest przechowywany tylko w pęku kluczy systemu i przekazywany do "
                                   "silnika przez zmienną środowiskową procesu."),
                    this));

    // Budget.
    QVBoxLayout* budget = section(QStringLiteral("Budżet API (kredyty)"), form, this);
    QHBoxLayout* limit = nullptr;
    QWidget* limitRow = bareRow(this, limit);
    limit->addWidget(ChatWidgets::text(QStringLiteral("Dzienny limit"), textFont(13), Color::black(0.85),
                                       false, false, limitRow));
    limit->addStretch(1);
    m_budget = new QDoubleSpinBox(limitRow);
    m_budget->setObjectName(QStringLiteral("budget"));
    m_budget->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_budget->setDecimals(2);
    // setValue clamps to the range, so it is wide enough to show large or negative store values
    // unchanged apart from rounding.
    m_budget->setRange(-1e12, 1e12);
    m_budget->setFixedWidth(70);
    m_budget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without this, typing 12.5 would store 1 and 12 on the way. Now the value is reported once
    // editing ends, by Enter or by leaving the field.
    m_budget->setKeyboardTracking(false);
    m_budget->setFont(textFont(13));
    // Must come before the connection: a stored 1.234 is rounded to 1.23 here, and a connected
    // handler would write that back.
    m_budget->setValue(m_store->dailyBudget());
    connect(m_budget, &QDoubleSpinBox::valueChanged, this, [this](double v) { m_store->setDailyBudget(v); });
    limit->addWidget(m_budget);
    limit->addWidget(
        ChatWidgets::text(QStringLiteral("USD"), textFont(13), Color::black(0.85), false, false, limitRow));
    budget->addWidget(limitRow);
    // Created empty; the text is set by refresh, as is that of the profile summary below.
    m_spending = explanation(QString(), this);
    m_spending->setObjectName(QStringLiteral("spending"));
    budget->addWidget(m_spending);

    // Profile.
    QVBoxLayout* profile = section(QStringLiteral("Profil"), form, this);
    QHBoxLayout* summary = nullptr;
    QWidget* summaryRow = bareRow(this, summary);
    m_profile = ChatWidgets::text(QString(), textFont(13), Color::black(0.85), true, false, summaryRow);
    m_profile->setObjectName(QStringLiteral("profileSummary"));
    summary->addWidget(m_profile, 1);
    m_editProfile = new QPushButton(QStringLiteral("Zmień profil"), summaryRow);
    m_editProfile->setObjectName(QStringLiteral("editProfile"));
    connect(m_editProfile, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, hence the check at click time.
        if (m_editProfileAction)
            m_editProfileAction();
    });
    summary->addWidget(m_editProfile);
    profile->addWidget(summaryRow);

    m_messageLabel = explanation(QString(), this);
    m_messageLabel->setObjectName(QStringLiteral("message"));
    m_messageLabel->setContentsMargins(6, 0, 0, 0);
    form->addWidget(m_messageLabel);
    form->addStretch(1);

    for (QWidget* control : std::initializer_list<QWidget*>{m_switch, m_keyField, m_saveKey, m_deleteKey,
                                                            m_budget, m_editProfile})
        keepHeight(control);

    // Each signal runs the full refresh rather than updating one widget, because the widgets are
    // cheap to set and several depend on more than one value.
    connect(m_store, &ChallengeStore::useLLMChanged, this, &ChallengeSettingsView::refresh);
    connect(m_store, &ChallengeStore::dailyBudgetChanged, this, &ChallengeSettingsView::refresh);
    connect(m_store, &ChallengeStore::hasKeyChanged, this, &ChallengeSettingsView::refresh);
    connect(m_store, &ChallengeStore::profileChanged, this, &ChallengeSettingsView::refresh);
    connect(m_store, &ChallengeStore::hasProfileChanged, this, &ChallengeSettingsView::refresh);
    // Fills the labels created empty, picks the key row to show and hides the message label.
    refresh();
}

void ChallengeSettingsView::saveKey() {
    // Copied before the field is cleared: clear() runs the textChanged handler, which overwrites
    // m_keyInput with an empty text. The copy keeps any surrounding spaces, as the trimmed form
    // only decides whether the button is enabled.
    const QString typed = m_keyInput;
    // The key leaves the field at once; the message follows the keyring's answer.
    m_keyField->clear();
    m_keyInput.clear();
    // Set before the store is called, so that a callback arriving at once can still release the
    // buttons. In the reverse order they would stay disabled.
    setKeyBusy(true);
    // The view may be destroyed before the answer comes. The QPointer then turns null and the
    // callback returns without touching freed memory.
    m_store->saveKey(typed, [self = QPointer<ChallengeSettingsView>(this)](bool saved) {
        if (!self)
            return;
        // This releases the buttons but does not decide which key row shows; that follows the
        // store's hasKey. After a failed save the field stays empty, so the key has to be entered
        // again.
        self->setKeyBusy(false);
        self->setMessage(saved ? QStringLiteral("Klucz zapisany.")
                               : QStringLiteral("Nie udało się zapisać klucza."));
    });
}

void ChallengeSettingsView::deleteKey() {
    // Same order as in saveKey: busy first, then the request, then release in the callback.
    setKeyBusy(true);
    // A key the keyring refused to remove is still there: say so rather than
    // report a deletion that did not happen.
    m_store->deleteKey([self = QPointer<ChallengeSettingsView>(this)](bool removed) {
        if (!self)
            return;
        self->setKeyBusy(false);
        self->setMessage(removed ? QStringLiteral("Klucz usunięty.")
                                 : QStringLiteral("Nie udało się usunąć klucza."));
    });
}

void ChallengeSettingsView::setKeyBusy(bool busy) {
    m_keyBusy = busy;
    // The flag alone changes nothing on screen; refresh turns it into the enabled state of both
    // key buttons.
    refresh();
}

void ChallengeSettingsView::setMessage(const QString& message) {
    // Kept as a member because refresh derives the label's visibility from it. An empty message
    // hides the label, so it takes no space in the fixed-size form.
    m_message = message;
    m_messageLabel->setText(message);
    m_messageLabel->setVisible(!message.isEmpty());
}

// Can run repeatedly and from within its own setters' signals, so the switch and the budget are
// written only when they differ from the store. The budget is also left alone while it has focus,
// so that a store change does not replace a number being typed.
void ChallengeSettingsView::refresh() {
    // setChecked emits toggled, which calls the store's setter again; the comparison stops that
    // round trip once both agree.
    if (m_switch->isChecked() != m_store->useLLM())
        m_switch->setChecked(m_store->useLLM());
    const bool hasKey = m_store->hasKey();
    m_storedRow->setVisible(hasKey);
    m_entryRows->setVisible(!hasKey);
    // One keyring call at a time: a second click waits for the first answer.
    m_saveKey->setEnabled(!m_keyBusy && !withoutHorizontalSpace(m_keyInput).isEmpty());
    m_deleteKey->setEnabled(!m_keyBusy);
    // The field shows two decimals; writing its rounded value back would change the store.
    if (!m_budget->hasFocus() && std::abs(m_budget->value() - m_store->dailyBudget()) >= 0.005) {
        // For a stored 1.236 the box shows 1.24, and an unblocked valueChanged would send 1.24
        // back to the store. The blocker silences the box until the end of this scope.
        const QSignalBlocker quiet(m_budget);
        m_budget->setValue(m_store->dailyBudget());
    }
    m_spending->setText(spendingText(m_store->spentToday()));
    m_profile->setText(profileSummary(*m_store));
    // Covers the time before setMessage has run: the label starts with no text and would otherwise
    // still take up a row.
    m_messageLabel->setVisible(!m_message.isEmpty());
}

void ChallengeSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // None of the connected signals is specific to the amount spent today, so it is read again
    // each time the view is shown.
    refresh();
}
