#pragma once

#include <QString>

// The reading subsystem's command-line modes. Each returns 0 on success and
// 1 otherwise; all of them work on sample stores in the temporary folder.
namespace ReadingModes {

// The reading setup, the result, the library and a book's detail on the
// wave, side by side; prints the sample book's Markdown.
int renderReading(const QString& path);
// The shelf of a fresh store: the first book, new books, pages per book,
// removal and a damaged file. One line per finding.
int shelfSelfTest();
// Removing a win removes its reading session; sessions without a win are found.
int syncSelfTest();

} // namespace ReadingModes
