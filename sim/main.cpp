// kelvane-sim: the stand-in host app. It loads the tweaks meant for it into itself, as the
// tweak loader does on the device, starts a main window, and shows and drives it from a terminal
// (or runs a script of commands instead).

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "platform/foundation/HostProcess.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/UIKitClasses.h"
#include "sim/DemoSandbox.h"
#include "sim/HostApp.h"
#include "sim/Script.h"
#include "sim/ScriptRunner.h"
#include "sim/SimOptions.h"
#include "sim/SimScreen.h"
#include "sim/StatusReport.h"
#include "sim/TerminalFrontEnd.h"
#include "sim/TweakLoader.h"
#include "sim/TweakLogPath.h"

namespace {

constexpr int kUsageError = 2;

int usageError(const std::string& message) {
    std::fprintf(stderr, "kelvane-sim: %s\n\n%s", message.c_str(), simUsage().c_str());
    return kUsageError;
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::expected<std::vector<ScriptCommand>, std::string> readScript(const std::string& path) {
    std::ifstream file;
    if (path != "-") {
        file.open(path);
        if (!file) {
            return std::unexpected("cannot read the script " + path);
        }
    }
    std::istream& input = path == "-" ? std::cin : file;
    auto commands = parseScript(input);
    if (!commands) {
        return std::unexpected((path == "-" ? std::string("standard input") : path) + ":" +
                               std::to_string(commands.error().line) + ": " +
                               commands.error().message);
    }
    return std::move(*commands);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    auto options = parseSimOptions(arguments, KELVANE_SIM_TWEAKS);
    if (!options) {
        return usageError(options.error());
    }
    if (options->help) {
        std::fputs(simUsage().c_str(), stdout);
        return 0;
    }
    if (options->makeDemo) {
        if (auto written = writeDemoSandbox(*options->makeDemo); !written) {
            std::fprintf(stderr, "kelvane-sim: %s\n", written.error().c_str());
            return 1;
        }
        std::printf("Demo sandbox written to %s\n", options->makeDemo->c_str());
        return 0;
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
    }

    std::string home;
    if (options->home) {
        if (!isFolder(*options->home)) {
            return usageError("--home " + *options->home + " is not a folder");
        }
        home = *options->home;
    } else {
        auto sandbox = makeTemporaryDemoSandbox();
        if (!sandbox) {
            std::fprintf(stderr, "kelvane-sim: %s\n", sandbox.error().c_str());
            return 1;
        }
        home = *sandbox;
        std::printf("Demo sandbox: %s\n", home.c_str());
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

    // The toolkit's classes exist before any tweak looks for them, as on the device.
    registerUIKitClasses();
    const std::vector<LoadedTweak> tweaks =
        loadTweaks(options->tweaks, host.bundleIdentifier.value());
    std::vector<std::string> names;
    for (const LoadedTweak& tweak : tweaks) {
        names.push_back(tweak.name);
    }
    StatusReport status(host, names, tweakLogFilePath(tweaks),
                        options->script ? std::chrono::milliseconds(0) : std::chrono::seconds(1));

    HostApp app;
    if (!app.launch({80 * kCharacterWidth, 18 * kLineHeight})) {
        std::fprintf(stderr, "kelvane-sim: the app's window did not become key\n");
        return 1;
    }
    SimScreen screen(app, status);
    if (options->script) {
        return ScriptRunner(app, screen).run(script);
    }
    const int result = TerminalFrontEnd(app, screen).run();
    if (!options->home) {
        std::printf("The demo sandbox stays in %s; remove it when done.\n", home.c_str());
    }
    return result;
}
