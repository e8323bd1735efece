/*
 * Turns the program's arguments into one mode, the position of its path, and the stored keys to
 * clear before a scripted test. choose() walks the switch table and returns a mode with an index,
 * and argumentAfter() turns that index into the path. The searches share one argument list, begin
 * at index 1 and match a switch as a whole argument.
 */
#include "selftest/CommandLine.h"

#include "platform/Defaults.h"

#include <utility>

CommandLine::CommandLine(QStringList args)
    : m_args(std::move(args)) {}

CommandLine CommandLine::fromMain(int argc, char** argv) {
    // Decodes with the local 8-bit encoding and copies, so the result doesn't depend on argv
    // afterwards.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return CommandLine(args);
}

const QList<CommandSwitch>& CommandLine::modeSwitches() {
    static const QList<CommandSwitch> table = {
        {"--render-icon", CommandMode::RenderIcon, true},
        {"--render-strip", CommandMode::RenderStrip, true},
        {"--render-scene", CommandMode::RenderScene, true},
        {"--render-opening", CommandMode::RenderOpening, true},
        {"--render-whatsup", CommandMode::RenderWhatsUp, true},
        {"--render-setup", CommandMode::RenderSetup, true},
        {"--bubble-selftest", CommandMode::BubbleSelfTest, true},
        {"--render-companions", CommandMode::RenderCompanions, true},
        {"--render-reading", CommandMode::RenderReading, true},
        {"--reading-shelf-selftest", CommandMode::ReadingShelfSelfTest, false},
        {"--sync-selftest", CommandMode::SyncSelfTest, false},
        {"--render-meditation", CommandMode::RenderMeditation, true},
        {"--render-inspiration", CommandMode::RenderInspiration, true},
        {"--music-selftest", CommandMode::MusicSelfTest, false},
        {"--render-writing", CommandMode::RenderWriting, true},
        {"--selftest", CommandMode::EngineSelfTest, false},
    };
    return table;
}

const char* CommandLine::switchName(CommandMode mode) {
    for (const CommandSwitch& s : modeSwitches()) {
        if (s.mode == mode)
            return s.name;
    }
    return "";
}

const QList<double>& CommandLine::stripTimes() {
    static const QList<double> times = {
        3.9,  4.15, 4.36, 4.6,  4.85,  5.1,   5.3,   5.5,   5.7,  5.85,  6.0,  6.25, 6.5,   12.2, 12.5, 12.8,
        13.1, 13.4, 13.7, 16.9, 17.25, 17.45, 17.65, 17.85, 18.0, 18.15, 18.3, 18.5, 18.75, 19.0, 19.2};
    return times;
}

const QStringList& CommandLine::openingSelfTestKeys() {
    static const QStringList keys = {QStringLiteral("challengeProfile"), QStringLiteral("devaOnboarded"),
                                     QStringLiteral("challengeUseLLM")};
    return keys;
}

const QStringList& CommandLine::guiSelfTestKeys() {
    static const QStringList keys = {QStringLiteral("ghostMode"), QStringLiteral("bookX"),
                                     QStringLiteral("bookY"), QStringLiteral("devaPollLog"),
                                     QStringLiteral("alwaysOnTop")};
    return keys;
}

// The program path at index 0 is never taken for a switch.
bool CommandLine::has(const QString& name) const {
    return m_args.indexOf(name, 1) >= 1;
}

std::optional<int> CommandLine::withArgument(const QString& name) const {
    const qsizetype at = m_args.indexOf(name, 1);
    // The name must not be last: in {prog, --render-icon} it stands at 1, and 1 + 1 reaches the
    // size 2, so nothing is returned. A second occurrence further on is not looked at.
    if (at < 1 || at + 1 >= m_args.size())
        return std::nullopt;
    return static_cast<int>(at);
}

QString CommandLine::argumentAfter(int index) const {
    // A Choice for a presence switch carries -1, which gives an empty string here instead of the
    // program path at index 0.
    if (index < 0 || index + 1 >= m_args.size())
        return {};
    return m_args.at(index + 1);
}

CommandLine::Choice CommandLine::choose() const {
    for (const CommandSwitch& s : modeSwitches()) {
        const QString name = QString::fromLatin1(s.name);
        if (s.needsPath) {
            // A path switch without a following argument is passed over and later rows still get
            // their turn: {prog, --selftest, --render-icon} runs the engine test. The argument
            // that follows may itself look like a switch: {prog, --render-icon, --selftest}
            // renders to a path named --selftest.
            if (const auto at = withArgument(name))
                return {s.mode, *at};
        } else if (has(name)) {
            return {s.mode, -1};
        }
    }
    return {};
}

QStringList CommandLine::keysToReset() const {
    QStringList keys;
    if (has(QStringLiteral("--opening-selftest")))
        keys << openingSelfTestKeys();
    // Not an else: with both switches given, both key lists are returned.
    if (has(QStringLiteral("--gui-selftest")))
        keys << guiSelfTestKeys();
    return keys;
}

void CommandLine::resetTestKeys(Defaults& defaults) const {
    for (const QString& key : keysToReset())
        defaults.remove(key);
}
