/*
 * Shows one of two pages under a fixed header and keeps it in line with the profile in the store.
 * Data runs in a circle: a control writes its change to the store, the store's profileChanged runs
 * refresh, and refresh marks the cards, chips, fields and save button from the profile. The page
 * is deleted and built anew on a change of step, or when the role no longer matches the areas on
 * show. Pointers to page widgets therefore last only until the next buildStep.
 */
#include "engine/ProfileView.h"

#include "engine/ChallengeStore.h"
#include "engine/ChatWidgets.h"
#include "kit/GuardedNav.h"
#include "kit/Palette.h"
#include "kit/SetupControls.h"
#include "kit/WaveBlocks.h"
#include "kit/WaveStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using WaveStyle::textFont;

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    QLabel* l = ChatWidgets::text(text.toUpper(), textFont(10, QFont::Bold, WaveStyle::Design::sans, 0.8),
                                  Color::withOpacity(Color::devaCream(), 0.8), false, false, parent);
    l->setContentsMargins(0, 4, 0, 0);
    return l;
}

// The row has no parent until addLayout hands it to the page's column, so its chips are given the
// page as parent explicitly.
QHBoxLayout* chipRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return row;
}

} // namespace

// An id that matches no option, such as one no longer in the list, gives the last option, so the
// list must not be empty. The reference points into the list roleOptions() returns, which has to
// outlive its use.
const RoleOption& ProfileView::currentRole(const QString& roleId) {
    for (const RoleOption& r : roleOptions())
        if (r.id == roleId)
            return r;
    return roleOptions().last();
}

// Starts on the role page when the profile has no role yet, otherwise on the details page. The
// store is held as a plain pointer that the handlers use unchecked, so it must outlive the view.
ProfileView::ProfileView(ChallengeStore* store, std::function<void()> done, std::function<void()> close,
                         std::function<void()> back, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_done(std::move(done))
    , m_closeAction(std::move(close))
    , m_backAction(std::move(back))
    , m_step(store->profile().role.isEmpty() ? 0 : 1) {
    setObjectName(QStringLiteral("profileView"));

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(28, 28, 28, 28);
    col->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Built without an action because buildStep sets one for each step.
    m_back = new BackButton({}, content);
    header->addWidget(m_back, 0, Qt::AlignVCenter);
    m_stepLabel = new SymbolLabel(QStringLiteral("person.crop.circle"), QString(),
                                  textFont(11, QFont::Bold, WaveStyle::Design::sans, 1.2),
                                  Color::withOpacity(Color::devaCream(), 0.85), content);
    m_stepLabel->setObjectName(QStringLiteral("stepLabel"));
    header->addWidget(m_stepLabel, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(new ExpandButton(content), 0, Qt::AlignVCenter);
    PillButton::Look closeLook = PillButton::circleLook(QStringLiteral("xmark"), 12);
    m_close = new PillButton(QString(), closeLook, content);
    m_close->setObjectName(QStringLiteral("close"));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_closeAction)
            m_closeAction();
    });
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    col->addLayout(header);
    col->addSpacing(16);

    // Stays for the life of the view while the pages inside it are swapped, so a page can be
    // replaced without touching the header.
    m_stepHost = new QWidget(content);
    auto* host = new QVBoxLayout(m_stepHost);
    host->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_stepHost);
    col->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(waveColumn(content, this));

    // Changes made elsewhere arrive here too, so the page follows the store whoever edits the
    // profile.
    connect(m_store, &ChallengeStore::profileChanged, this, &ProfileView::refresh);
    buildStep();
}

// Expects 0 or 1. Asking for the current step does nothing, which spares the page a rebuild and
// the text fields their cursor.
void ProfileView::setStep(int step) {
    if (step == m_step)
        return;
    m_step = step;
    buildStep();
}

void ProfileView::buildStep() {
    // Steps count from 0 but are shown from 1, so step 0 reads "1/2".
    m_stepLabel->setText(QStringLiteral("TWÓJ PROFIL · ") + QString::number(m_step + 1) +
                         QStringLiteral("/2"));
    // On the details page back returns to the roles; on the role page it runs the action the owner
    // gave.
    if (m_step == 1)
        m_back->setAction([this] { setStep(0); });
    else
        m_back->setAction(m_backAction);

    // Deleting the page deletes its widgets, so each list and pointer into it is emptied before
    // refresh can follow one. Those that the new page does not fill stay empty: on the role page
    // areaField() and saveButton() return null.
    delete m_stepContent;
    m_roleCards.clear();
    m_areaChips.clear();
    m_skillChips.clear();
    m_minuteChips.clear();
    m_area = nullptr;
    m_situation = nullptr;
    m_save = nullptr;
    m_roleButton = nullptr;
    m_stepContent = m_step == 0 ? buildRoleStep() : buildDetailsStep();
    m_stepHost->layout()->addWidget(m_stepContent);
    // The cards and chips are built unselected and the save button without its state, so refresh
    // has to finish the page. It cannot loop back here, because buildDetailsStep has just stored
    // the role id that refresh compares.
    refresh();
}

QWidget* ProfileView::buildRoleStep() {
    auto* w = new QWidget(m_stepHost);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(ChatWidgets::text(QStringLiteral("Kim jesteś w pracy?"),
                                     textFont(28, QFont::Bold, WaveStyle::Design::serif), Qt::white, true,
                                     false, w));
    QLabel* sub = ChatWidgets::text(QStringLiteral("Pod tę rolę dobiorę silnik wyzwań."), textFont(13),
                                    Color::withOpacity(Color::devaCream(), 0.85), true, false, w);
    sub->setContentsMargins(0, 0, 0, 8);
    col->addWidget(sub);
    for (const RoleOption& role : roleOptions()) {
        // A copy, since the card's callback runs long after this loop.
        const QString id = role.id;
        // The card's subtitle joins at most the first three areas of the role.
        auto* card = new WaveCard(
            role.symbol, role.label, QStringList(role.areas.mid(0, 3)).join(QStringLiteral(" · ")), false,
            [this, id] {
                // The role is stored before the step changes because buildDetailsStep takes its
                // area chips from the stored role.
                ChallengeProfile p = m_store->profile();
                p.role = id;
                m_store->setProfile(p);
                setStep(1);
            },
            w);
        // refresh finds the card to select by this name, so the prefix has to be the same in both
        // places.
        card->setObjectName(QStringLiteral("role-") + id);
        m_roleCards.append(card);
        col->addWidget(card);
    }
    return w;
}

QWidget* ProfileView::buildDetailsStep() {
    const RoleOption& role = currentRole(m_store->profile().role);
    // Holds the id found, not the profile's own text. An unknown role falls back to the last
    // option here and again in refresh, so the two ids agree and no rebuild follows.
    m_builtRole = role.id;
    auto* w = new QWidget(m_stepHost);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(ChatWidgets::text(QStringLiteral("Nad czym teraz pracujesz?"),
                                     textFont(22, QFont::Bold, WaveStyle::Design::serif), Qt::white, true,
                                     false, w));

    auto* areaBox = new RoundedBox(10, Color::white(0.94), QColor(), 1, w);
    auto* areaLayout = new QVBoxLayout(areaBox);
    areaLayout->setContentsMargins(10, 10, 10, 10);
    m_area = new QLineEdit(areaBox);
    m_area->setObjectName(QStringLiteral("area"));
    m_area->setFrame(false);
    m_area->setFont(textFont(14));
    m_area->setPlaceholderText(QStringLiteral("Obszar pracy, np. strategia na 2027"));
    m_area->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_area->setText(m_store->profile().area);
    // textEdited reports typing but not setText, so refresh can fill the field without writing
    // back to the store. The handler copies the whole profile and changes one field, which keeps
    // the others as they are.
    connect(m_area, &QLineEdit::textEdited, this, [this](const QString& text) {
        ChallengeProfile p = m_store->profile();
        p.area = text;
        m_store->setProfile(p);
    });
    areaLayout->addWidget(m_area);
    col->addWidget(areaBox);

    auto* areas = chipRow();
    for (const QString& area : role.areas) {
        // A click replaces whatever was typed as the area; refresh then copies the label into the
        // field.
        auto* chip = new Chip(
            area, false,
            [this, area] {
                ChallengeProfile p = m_store->profile();
                p.area = area;
                m_store->setProfile(p);
            },
            w);
        m_areaChips.append(chip);
        areas->addWidget(chip);
    }
    areas->addStretch(1);
    col->addLayout(areas);

    col->addWidget(heading(QStringLiteral("Twój poziom w tym obszarze"), w));
    auto* skills = chipRow();
    for (int level = 1; level <= 5; ++level) {
        // Levels run from 1 to 5 and labels from index 0, so level 3 takes entry 2. With value() a
        // label missing from the list leaves the text after the dot empty.
        auto* chip = new Chip(
            QString::number(level) + QStringLiteral(" · ") + skillLabels().value(level - 1), false,
            [this, level] {
                ChallengeProfile p = m_store->profile();
                p.skill = level;
                m_store->setProfile(p);
            },
            w);
        m_skillChips.append(chip);
        skills->addWidget(chip);
    }
    skills->addStretch(1);
    col->addLayout(skills);

    col->addWidget(heading(QStringLiteral("Ile masz czasu na sesję?"), w));
    auto* minutes = chipRow();
    // The chips are appended in the order of minuteChoices, and refresh relies on that to pair
    // them by index.
    for (int m : minuteChoices) {
        auto* chip = new Chip(
            QString::number(m) + QStringLiteral(" min"), false,
            [this, m] {
                ChallengeProfile p = m_store->profile();
                p.minutes = m;
                m_store->setProfile(p);
            },
            w);
        m_minuteChips.append(chip);
        minutes->addWidget(chip);
    }
    minutes->addStretch(1);
    col->addLayout(minutes);

    col->addWidget(heading(QStringLiteral("Co jest teraz trudne? (opcjonalnie)"), w));
    auto* situationBox = new RoundedBox(10, Color::white(0.94), QColor(), 1, w);
    auto* situationLayout = new QVBoxLayout(situationBox);
    situationLayout->setContentsMargins(10, 10, 10, 10);
    m_situation = new GrowingTextEdit(2, 4, false, situationBox);
    m_situation->setObjectName(QStringLiteral("situation"));
    m_situation->setFont(textFont(13));
    m_situation->setPlaceholderText(QStringLiteral("Np. ciągłe spotkania, odkładam trudną decyzję…"));
    m_situation->setPlainText(m_store->profile().situation);
    // Connected after the text is set, because textChanged also fires for changes made by code and
    // building the page would otherwise write to the store.
    connect(m_situation, &QPlainTextEdit::textChanged, this, [this] {
        ChallengeProfile p = m_store->profile();
        p.situation = m_situation->toPlainText();
        m_store->setProfile(p);
    });
    situationLayout->addWidget(m_situation);
    col->addWidget(situationBox);

    col->addSpacing(6);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    PillButton::Look roleLook =
        PillButton::capsuleLook(textFont(12, QFont::DemiBold), Color::devaCream(), Qt::transparent, 0, 6);
    roleLook.symbol = QStringLiteral("chevron.left");
    roleLook.symbolSize = 15;
    m_roleButton = new PillButton(QStringLiteral("Rola"), roleLook, w);
    m_roleButton->setObjectName(QStringLiteral("roleStep"));
    // Only the page changes: the profile keeps its role and details, so the role's card shows as
    // selected.
    connect(m_roleButton, &QAbstractButton::clicked, this, [this] { setStep(0); });
    bottom->addWidget(m_roleButton, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    m_save = new PillButton(
        QStringLiteral("Zapisz i daj mi challenge"),
        PillButton::capsuleLook(textFont(14, QFont::DemiBold), Color::oceanInk(), Color::devaCream(), 18, 10),
        w);
    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_done)
            m_done();
    });
    bottom->addWidget(m_save, 0, Qt::AlignVCenter);
    col->addLayout(bottom);
    return w;
}

// Runs for either step and has to stand being called at any time after the page is built,
// including from within a control's own edit.
void ProfileView::refresh() {
    const ChallengeProfile& p = m_store->profile();
    if (m_step == 0) {
        // Compares with the stored role itself, without the fallback of currentRole, so an unknown
        // role selects no card.
        for (WaveCard* card : m_roleCards)
            card->setSelected(card->objectName() == QStringLiteral("role-") + p.role);
        return;
    }
    // The role was changed from outside while this page was open, so its area chips belong to
    // another role. buildStep calls refresh itself, hence the return.
    if (currentRole(p.role).id != m_builtRole) {
        buildStep();
        return;
    }
    // While the user types, field and profile already agree. Setting the text regardless would
    // throw the cursor to the end at each key.
    if (m_area && m_area->text() != p.area)
        m_area->setText(p.area);
    // Typing an area's exact name selects its chip as well; a free text selects none.
    for (Chip* chip : m_areaChips)
        chip->setSelected(chip->text() == p.area);
    // Chip 0 stands for level 1, so a skill of 3 selects the chip at index 2. A value outside 1 to
    // 5 selects none.
    for (int i = 0; i < m_skillChips.size(); ++i)
        m_skillChips.at(i)->setSelected(p.skill == i + 1);
    // Minutes of 60 select index 2; a number that is not among the choices leaves each chip
    // unselected.
    for (int i = 0; i < m_minuteChips.size(); ++i)
        m_minuteChips.at(i)->setSelected(p.minutes == minuteChoices[i]);
    // The comparison also ends the echo: a text set here fires textChanged, which stores the same
    // text, and the next refresh finds nothing to do.
    if (m_situation && m_situation->toPlainText() != p.situation)
        m_situation->setTextIfChanged(p.situation);
    if (m_save) {
        const bool complete = p.complete();
        // Works on a copy of the current look, so font, padding and shape stay and just the two
        // colours change. An incomplete profile shows the button at half opacity and disables it,
        // so m_done cannot be reached by a click.
        PillButton::Look look = m_save->look();
        look.fill = Color::withOpacity(Color::devaCream(), complete ? 1.0 : 0.5);
        look.textColor = Color::withOpacity(Color::oceanInk(), complete ? 1.0 : 0.5);
        m_save->setLook(look);
        m_save->setEnabled(complete);
    }
}
