#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Defaults;

// What the program does for its arguments. The mode switches are tested in a
// fixed order and the first one that applies wins, wherever it stands on the
// command line; anything else starts the application.
enum class CommandMode {
    RenderIcon,
    RenderStrip,
    RenderScene,
    RenderOpening,
    RenderWhatsUp,
    RenderSetup,
    BubbleSelfTest,
    RenderCompanions,
    RenderReading,
    ReadingShelfSelfTest,
    SyncSelfTest,
    RenderMeditation,
    RenderInspiration,
    MusicSelfTest,
    RenderWriting,
    EngineSelfTest,
    Start,
};

struct CommandSwitch {
    const char* name;
    CommandMode mode;
    // A switch that needs a path applies only when an argument follows its
    // first occurrence; the others apply when present anywhere.
    bool needsPath;
};

class CommandLine {
public:
    // args[0] is the program itself, as the platform gives it.
    explicit CommandLine(QStringList args);
    static CommandLine fromMain(int argc, char** argv);

    // The mode switches in the order in which they are tested.
    static const QList<CommandSwitch>& modeSwitches();
    static const char* switchName(CommandMode mode);
    // The animation times of the figure strip, in seconds.
    static const QList<double>& stripTimes();
    // The user-defaults keys that the two scripted test switches reset, in
    // the order of removal.
    static const QStringList& openingSelfTestKeys();
    static const QStringList& guiSelfTestKeys();

    struct Choice {
        CommandMode mode = CommandMode::Start;
        // Where the chosen switch stands; -1 for the start and presence switches.
        int index = -1;
        bool operator==(const Choice&) const = default;
    };
    Choice choose() const;

    bool has(const QString& name) const;
    // The first occurrence of name, when another argument follows it.
    std::optional<int> withArgument(const QString& name) const;
    // The argument after index (a mode's path), whatever it looks like.
    QString argumentAfter(int index) const;

    // The keys the start removes, in order: the opening test's, then the GUI test's.
    QStringList keysToReset() const;
    void resetTestKeys(Defaults& defaults) const;

    const QStringList& arguments() const { return m_args; }

private:
    QStringList m_args;
};
