/*
 * Shows a fixed header above a host that holds one step widget at a time. The step widgets act on
 * the model, and its stepChanged signal comes back here to replace the widget, so the view never
 * chooses a step itself. The header also follows the first-run flag and the kind, which can change
 * while the step stays the same. The host and its layout must exist before the first rebuild.
 */
#include "focus/FocusTimerView.h"

#include "focus/FocusResultStep.h"
#include "focus/FocusRunningStep.h"
#include "focus/FocusScreens.h"
#include "focus/FocusSetupSteps.h"
#include "focus/FocusTimerModel.h"
#include "focus/FocusWidgets.h"
#include "kit/Palette.h"
#include "kit/SessionWidgets.h"
#include "kit/WaveBlocks.h"

#include <QBoxLayout>
#include <QScrollArea>

using WaveStyle::textFont;

FocusTimerView::FocusTimerView(FocusTimerModel* model, EffortStore* efforts, std::function<void()> close,
                               QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_efforts(efforts)
    , m_closeAction(std::move(close)) {
    setObjectName(QStringLiteral("focusTimerView"));
    auto* content = new QWidget;
    QBoxLayout* col = FocusWidgets::column(content, 0);
    col->setContentsMargins(28, 28, 28, 28);

    auto* header = new QWidget(content);
    QBoxLayout* row = FocusWidgets::row(header, 8);
    m_header = new SymbolLabel(QString(), QString(), textFont(11, QFont::Bold, WaveStyle::Design::sans, 1.2),
                               Color::withOpacity(Color::devaCream(), 0.85), header);
    m_header->setObjectName(QStringLiteral("header"));
    row->addWidget(m_header, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(new ExpandButton(header), 0, Qt::AlignVCenter);
    m_close = new PillButton(QString(), PillButton::circleLook(QStringLiteral("xmark"), 12), header);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setToolTip(QStringLiteral("Zamknij"));
    // Calling an empty std::function throws, so a view made without a close action ignores the
    // click.
    m_close->setAction([this] {
        if (m_closeAction)
            m_closeAction();
    });
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    col->addWidget(header);
    col->addSpacing(16);

    m_stepHost = new QWidget(content);
    // Installs the host's layout now, because rebuild reaches it through layout() and adds each
    // step there.
    FocusWidgets::column(m_stepHost, 0);
    col->addWidget(m_stepHost, 1);

    QBoxLayout* outer = FocusWidgets::column(this, 0);
    outer->addWidget(waveColumn(content, this));

    connect(model, &FocusTimerModel::stepChanged, this, &FocusTimerView::rebuild);
    connect(model, &FocusTimerModel::firstRunChanged, this, &FocusTimerView::refreshHeader);
    connect(model, &FocusTimerModel::kindChanged, this, &FocusTimerView::refreshHeader);
    // Connecting does not replay the model's present state, so the first step is built by hand.
    rebuild();
}

// Symbol and title depend on three model values together, so a change in any of them recomputes
// both.
void FocusTimerView::refreshHeader() {
    const FocusScreens::Header h =
        FocusScreens::header(m_model->firstRun(), m_model->step(), m_model->kind());
    m_header->setSymbol(h.symbol);
    m_header->setText(h.title);
}

void FocusTimerView::rebuild() {
    refreshHeader();
    // The old step may be the sender of the click that changed the step.
    if (m_step) {
        // The old widget lives on until the event loop deletes it. Hiding it at once frees its
        // place in the layout, or both steps would briefly share the host.
        m_step->hide();
        m_step->deleteLater();
    }
    using Step = FocusTimerModel::Step;
    switch (m_model->step()) {
    case Step::role:
        m_step = new FocusRoleStep(m_model, m_stepHost);
        break;
    case Step::style:
        m_step = new FocusStyleStep(m_model, m_stepHost);
        break;
    case Step::setup:
        m_step = new FocusSetupStep(m_model, m_efforts, m_stepHost);
        break;
    case Step::running:
        m_step = new FocusRunningStep(m_model, m_stepHost);
        break;
    case Step::result: {
        // The result step is built by the function handed to the scroll wrapper. It reads and sets
        // the copied flag through two small functions, because the flag belongs to this view and
        // outlives the result widget.
        auto* scroll = new OptionalScroll(true, [this] {
            return new FocusResultStep(
                m_model, m_efforts, [this] { return m_copied; }, [this] { m_copied = true; });
        });
        // The wrapper may have no scroll area, and then there is no bar to style.
        if (QScrollArea* area = scroll->scrollArea()) {
            FocusWidgets::styleScrollBar(area);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        }
        scroll->setParent(m_stepHost);
        m_step = scroll;
        break;
    }
    }
    m_stepHost->layout()->addWidget(m_step);
    // Qt does not show a child added to an already visible parent until it is told to, which is
    // the case for every step after the screen has opened.
    m_step->show();
}
