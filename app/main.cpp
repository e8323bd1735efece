/*
 * Prints a notice to stderr and exits with 0, starting no event loop.
 */
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::fputs("ORVO: the desktop application is not built yet.\n", stderr);
    return 0;
}
