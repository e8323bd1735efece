#pragma once

#include "kit/GuardedNav.h"
#include "kit/WaveStyle.h"

#include <QPointer>
#include <QWidget>

// The buttons of a screen by their object names, as the view tests reach them.
namespace NamedButtons {

// The first of that name that is not hidden itself.
inline PillButton* named(QWidget* root, const char* name) {
    for (PillButton* b : root->findChildren<PillButton*>(QString::fromLatin1(name)))
        if (!b->isHidden())
            return b;
    return nullptr;
}

// The first of that name that shows wherever root shows.
inline PillButton* shownNamed(QWidget* root, const char* name) {
    for (PillButton* b : root->findChildren<PillButton*>(QString::fromLatin1(name)))
        if (b->isVisibleTo(root))
            return b;
    return nullptr;
}

// Runs a guarded nav's button and confirms when it asks; the screen may be
// gone after.
inline void pressConfirming(GuardedNav* nav, PillButton* button) {
    QPointer<GuardedNav> guard(nav);
    button->click();
    if (guard && guard->pending())
        named(guard, "confirm")->click();
}

} // namespace NamedButtons
