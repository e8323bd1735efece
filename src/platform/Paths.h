#pragma once

#include <QString>

// Where ORVO keeps its files. Everything follows HOME and the XDG variables.
namespace Paths {

// "…/Orvolane": the application's data folder (records, voice notes).
QString appSupport();
// "…/ORVO" in the user's documents folder: the Markdown texts.
QString documents();
// A temporary folder private to this user, created on demand.
QString temporary();
// The application's resources (music, bells, engine), next to the executable.
QString resources();
// Tests point the resources at their fixtures; an empty text restores the default.
void setResourcesOverride(const QString& folder);

// Joins a folder and a relative path with exactly one slash.
QString join(const QString& folder, const QString& relative);

} // namespace Paths
