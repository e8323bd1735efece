#pragma once

#include "focus/EffortStore.h"

#include <QByteArray>
#include <optional>

// Reads "efforts.json" straight from its bytes in one pass: the strict JSON
// of the shared reader (no trailing text, valid UTF-8, at most 1024 levels,
// the last of two equal keys counting) and the file's layout, taken whole or
// not at all. A general JSON document object costs several times more at
// ten thousand attempts.
namespace EffortReader {

std::optional<EffortStore::Segments> read(const QByteArray& bytes);

} // namespace EffortReader
