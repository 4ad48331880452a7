// kelvane-sim: the stand-in host app. It loads the tweaks meant for it into itself, as the
// tweak loader does on the device, starts a main window, and shows and drives it from a terminal
// (or runs a script of commands instead).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/HostProcess.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/UIKitClasses.h"
#include "sim/CacheMonitor.h"
#include "sim/DefaultTweakFolder.h"
#include "sim/DemoSandbox.h"
#include "sim/HostApp.h"
#include "sim/Script.h"
#include "sim/ScriptRunner.h"
#include "sim/SimOptions.h"
#include "sim/SimScreen.h"
#include "sim/StatusReport.h"
#include "sim/TerminalCheck.h"
#include "sim/TerminalFrontEnd.h"
#include "sim/TweakLoader.h"
#include "sim/TweakLogPath.h"

namespace kelvane {

namespace {

constexpr int kUsageError = 2;
// The pause between two measurements of the cache, at the least: a person reads the status
// lines every second or so; a script waits for them.
constexpr auto kMeasurePause = std::chrono::seconds(1);
constexpr auto kScriptMeasurePause = std::chrono::milliseconds(250);

int usageError(const std::string& message) {
    std::fprintf(stderr,
                 "kelvane-sim: %s\n"
                 "Try 'kelvane-sim --help' for more information.\n",
                 message.c_str());
    return kUsageError;
}

// Why `path` cannot be used as a folder: ENOENT when nothing is there, ENOTDIR when something
// other than a folder is, else the error of looking; 0 when it can.
int folderError(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return errno;
    }
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

std::string describeFolderError(const std::string& what, int error) {
    switch (error) {
        case ENOENT:
            return what + " does not exist";
        case ENOTDIR:
            return what + " is not a folder";
        default:
            return what + " cannot be used: " + std::strerror(error);
    }
}

std::optional<std::string> firstFolderProblem(const SimOptions& options) {
    std::vector<std::pair<std::string, std::string>> folders;
    if (options.home) {
        folders.emplace_back("--home " + *options.home, *options.home);
    }
    if (options.tweaksGiven) {
        folders.emplace_back("--tweaks " + options.tweaks, options.tweaks);
    }
    for (const auto& [group, container] : options.groups) {
        folders.emplace_back("the container " + container + " of --group " + group, container);
    }
    for (const auto& [what, path] : folders) {
        if (const int error = folderError(path)) {
            return describeFolderError(what, error);
        }
    }
    return std::nullopt;
}

// The script as messages name it.
std::string scriptName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

std::expected<std::vector<ScriptCommand>, std::string> readScript(const std::string& path) {
    std::ifstream file;
    if (path != "-") {
        if (folderError(path) == 0) {
            return std::unexpected("the script " + path + " is a folder");
        }
        file.open(path);
        if (!file) {
            const int error = errno;
            return std::unexpected(error == ENOENT ? "the script " + path + " does not exist"
                                                   : "cannot read the script " + path + ": " +
                                                         std::strerror(error));
        }
    }
    std::istream& input = path == "-" ? std::cin : file;
    auto commands = parseScript(input);
    if (!commands) {
        return std::unexpected(scriptName(path) + ":" + std::to_string(commands.error().line) +
                               ": " + commands.error().message);
    }
    return std::move(*commands);
}

// The executable's name, as the loader's filters name executables.
std::string executableName(const char* invokedAs) {
    const std::string path = invokedAs != nullptr ? invokedAs : "kelvane-sim";
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

}  // namespace kelvane

using namespace kelvane;

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string defaultTweaks = defaultTweakFolder(KELVANE_SIM_TWEAKS);
    auto options = parseSimOptions(arguments, defaultTweaks);
    if (!options) {
        return usageError(options.error());
    }
    if (options->help) {
        std::fputs(simUsage(defaultTweaks).c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::puts("kelvane-sim " KELVANE_SIM_VERSION);
        return 0;
    }
    if (options->makeDemo) {
        if (folderError(*options->makeDemo) == ENOTDIR) {
            return usageError(describeFolderError("--make-demo " + *options->makeDemo, ENOTDIR));
        }
        if (auto written = writeDemoSandbox(*options->makeDemo); !written) {
            std::fprintf(stderr, "kelvane-sim: %s\n", written.error().c_str());
            return 1;
        }
        std::printf("Demo sandbox written to %s\n", options->makeDemo->c_str());
        return 0;
    }

    if (auto problem = firstFolderProblem(*options)) {
        return usageError(*problem);
    }
    std::vector<ScriptCommand> script;
    if (options->script) {
        auto commands = readScript(*options->script);
        if (!commands) {
            std::fprintf(stderr, "kelvane-sim: %s\n", commands.error().c_str());
            return kUsageError;
        }
        script = std::move(*commands);
    } else if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        return usageError(
            "the terminal front end needs a terminal; use --script to run "
            "commands without one");
    } else if (std::optional<std::string> problem = terminalProblem()) {
        std::fprintf(stderr, "kelvane-sim: %s\n", problem->c_str());
        return 1;
    }

    std::string home;
    if (options->home) {
        home = *options->home;
    } else {
        auto sandbox = makeTemporaryDemoSandbox();
        if (!sandbox) {
            std::fprintf(stderr, "kelvane-sim: %s\n", sandbox.error().c_str());
            return 1;
        }
        home = *sandbox;
        // A script's standard output is the script's: the sandbox is named on standard error.
        std::fprintf(options->script ? stderr : stdout, "Demo sandbox: %s\n", home.c_str());
        std::fflush(stdout);
    }

    HostProcessDescription host;
    host.homeFolder = home;
    host.bundleIdentifier = options->bundleIdentifier;
    for (const auto& [group, container] : options->groups) {
        host.applicationGroups.push_back(group);
        host.groupContainers[group] = container;
    }
    HostProcess::set(host);

    // The first measurement of the cache starts before any tweak is loaded: it shows what the
    // automatic purge found.
    CacheMonitor monitor(host, options->script ? kScriptMeasurePause : kMeasurePause);
    if (!monitor.start()) {
        std::fprintf(stderr,
                     "kelvane-sim: the cache is not measured: no thread could be started\n");
    }

    // The toolkit's classes exist before any tweak looks for them, as on the device.
    registerUIKitClasses();
    TweakLoad tweaks =
        loadTweaks(options->tweaks, host.bundleIdentifier.value(), executableName(argv[0]));
    LoadedTweaks loaded{{}, options->tweaks, MainRunLoop::Clock::now(), std::move(tweaks.problems)};
    for (const LoadedTweak& tweak : tweaks.loaded) {
        loaded.names.push_back(tweak.name);
    }
    if (!tweaks.loaded.empty()) {
        monitor.setAutomaticPurgeDue(loaded.loadedAt + kAutomaticPurgeDelay);
    }
    const std::optional<std::string> logPath = tweakLogFilePath(tweaks.loaded);
    if (logPath) {
        monitor.setLogPath(*logPath);
    }
    StatusReport status(host, std::move(loaded), logPath, monitor);

    HostApp app;
    if (!app.launch({80 * kCharacterWidth, 18 * kLineHeight})) {
        std::fprintf(stderr, "kelvane-sim: the app's window did not become key\n");
        return 1;
    }
    SimScreen screen(app, status);
    screen.setOnOverlay([&monitor](bool shown) { monitor.setManualPurgeShown(shown); });
    // Whatever may change the app may change the cache: measure it again soon.
    screen.setOnInvalidate([&monitor] { monitor.measureSoon(); });
    const int result =
        options->script
            ? ScriptRunner(app, screen, scriptName(*options->script), logPath).run(script)
            : TerminalFrontEnd(app, screen, status).run();
    if (!options->home) {
        std::fprintf(options->script ? stderr : stdout,
                     "The demo sandbox stays in %s; remove it when done.\n", home.c_str());
    }
    return result;
}
