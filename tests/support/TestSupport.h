#pragma once

#include <QString>

namespace TestSupport {

// Fails loudly unless HOME and the XDG folders point into a private test
// folder, so that no test can touch the user's own files.
void requirePrivateHome();

// The repository's fixture folder.
QString fixture(const QString& relative);

} // namespace TestSupport
