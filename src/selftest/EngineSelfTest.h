#pragma once

#include <QString>
#include <QStringList>

// The engine self-test of "--selftest": locates the engine and asks it three
// fixed questions, printing one finding each. 0 when all answered as expected.
int engineSelfTest();

namespace SelfTestText {
// A list of texts as ["a", "b"], each quoted and escaped.
QString list(const QStringList& items);
} // namespace SelfTestText
