#pragma once

#include <QList>
#include <QString>

// The render modes that picture the companion and the guidance screens. Each returns 0 when its PNG
// file is written, 1 otherwise, and prints nothing.
namespace RenderModes {

// The application icon, 1024 × 1024 at scale 1.
int renderIcon(const QString& path);
// The figure frozen at each of the times, eight frames to a row.
int renderStrip(const QString& path, const QList<double>& times);
// The storyboards of the companion's scene and of the opening, at scale 1.
int renderScene(const QString& path);
int renderOpening(const QString& path);
// The book and aura forms side by side, at scale 2.
int renderCompanions(const QString& path);
// The deva question beside the What's up panel on the wave, 940 × 744.
int renderWhatsUp(const QString& path);
// What's up with the wins summary beside the wins list, 1120 × 744, over the
// user's own wins log, which is only read.
int renderSetup(const QString& path);
// The inspiration pager at its first and seventh story beside the solo
// task's screens, 2232 × 744.
int renderInspiration(const QString& path);
// The writing setup, a result, the text library and a text open in it, on
// sample stores in the temporary folder.
int renderWriting(const QString& path);
// A meditation preparing, running, its result and the reflection editor, on
// a sample log in the temporary folder, 2232 × 744; prints the breathing
// checks, which also decide the status.
int renderMeditation(const QString& path);

} // namespace RenderModes
