#pragma once

#include <QString>

// Where ORVO keeps its files. Everything follows HOME and the XDG variables.
namespace Paths {

// "…/Orvolane": the application's data folder (records, voice notes).
QString appSupport();
// "…/Orvolane" in the user's config folder: the user defaults.
QString settingsFolder();
// The two "Orvolane" folders, where they exist as folders of this user, and
// the files and folders directly in them become the user's alone (0700 and
// 0600), as every store creates them; earlier versions left them readable.
void protectPrivateFolders();
// "…/ORVO" in the user's documents folder: the Markdown texts.
QString documents();
// A temporary folder private to this user, created on demand (0700). Empty
// when the name is taken by anything but a folder of the user's own that is
// no link: then nothing may be written there.
QString temporary();
// The application's resources (music, bells, engine), next to the executable.
QString resources();
// Tests point the resources at their fixtures; an empty text restores the default.
void setResourcesOverride(const QString& folder);

// Joins a folder and a relative path with exactly one slash.
QString join(const QString& folder, const QString& relative);

} // namespace Paths
