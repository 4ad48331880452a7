#include "sim/SimOptions.h"

#include <filesystem>
#include <system_error>

namespace kelvane {

namespace {

std::string absolute(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path made = std::filesystem::absolute(path, ignored);
    return made.empty() ? path : made.lexically_normal().string();
}

bool takesValue(const std::string& option) {
    return option == "--home" || option == "--make-demo" || option == "--bundle-id" ||
           option == "--group" || option == "--tweaks" || option == "--script";
}

// The bundle identifier names the app's preferences file and log file, so it must stay one file
// name: no "/" and not "..".
std::expected<void, std::string> checkBundleIdentifier(const std::string& identifier) {
    if (identifier.find('/') != std::string::npos || identifier == "..") {
        return std::unexpected("--bundle-id \"" + identifier +
                               "\" is not a bundle identifier: it may not hold \"/\" or be \"..\"");
    }
    return {};
}

std::expected<void, std::string> store(SimOptions& options, const std::string& option,
                                       const std::string& value) {
    if (option == "--home") {
        options.home = absolute(value);
    } else if (option == "--make-demo") {
        options.makeDemo = absolute(value);
    } else if (option == "--bundle-id") {
        if (auto checked = checkBundleIdentifier(value); !checked) {
            return checked;
        }
        options.bundleIdentifier = value;
    } else if (option == "--group") {
        const std::size_t equals = value.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
            return std::unexpected("--group takes ID=DIR, not " + value);
        }
        options.groups.emplace_back(value.substr(0, equals), absolute(value.substr(equals + 1)));
    } else if (option == "--tweaks") {
        options.tweaks = absolute(value);
        options.tweaksGiven = true;
    } else {
        options.script = value == "-" ? value : absolute(value);
    }
    return {};
}

}  // namespace

std::expected<SimOptions, std::string> parseSimOptions(const std::vector<std::string>& arguments,
                                                       std::string defaultTweaks) {
    SimOptions options;
    options.tweaks = std::move(defaultTweaks);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!argument.starts_with("-") || argument == "-") {
            return std::unexpected("unexpected argument " + argument);
        }
        const std::size_t equals = argument.find('=');
        const std::string option = argument.substr(0, equals);
        if (option == "--help" || option == "-h" || option == "--version") {
            if (equals != std::string::npos) {
                return std::unexpected(option + " takes no value");
            }
            (option == "--version" ? options.version : options.help) = true;
            continue;
        }
        if (!takesValue(option)) {
            return std::unexpected("unknown option " + option);
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        }
        if (value.empty()) {
            return std::unexpected(option + " needs a value");
        }
        if (auto stored = store(options, option, value); !stored) {
            return std::unexpected(stored.error());
        }
    }
    if (options.makeDemo && (options.home || options.script)) {
        return std::unexpected(
            "--make-demo writes a demo tree and exits; it takes no --home or "
            "--script");
    }
    return options;
}

std::string simUsage(const std::string& defaultTweaks) {
    return "usage: kelvane-sim [--home DIR] [--bundle-id ID] [--group ID=DIR]... [--tweaks DIR]\n"
           "                   [--script FILE|-]\n"
           "       kelvane-sim --make-demo DIR\n"
           "       kelvane-sim --help | --version\n"
           "\n"
           "Plays the messenger app: loads the tweaks whose filter names its bundle identifier,\n"
           "then shows its window in the terminal, or runs a script of commands against it.\n"
           "Each option's value may also follow an \"=\" (--home=DIR).\n"
           "\n"
           "  --home DIR        the app's home folder (default: a fresh demo sandbox in a new\n"
           "                    temporary folder)\n"
           "  --make-demo DIR   write the demo telegram-data tree into DIR and exit\n"
           "  --bundle-id ID    the app's bundle identifier (default: ph.telegra.Telegraph)\n"
           "  --group ID=DIR    an application-group entitlement and its container; repeatable\n"
           "  --tweaks DIR      the folder of tweak libraries and their filter property lists\n"
           "                    (default: " +
           defaultTweaks +
           ")\n"
           "  --script FILE     run the commands of FILE (- for standard input) instead of the\n"
           "                    terminal front end\n"
           "  -h, --help        show this help and exit\n"
           "  --version         show the version and exit\n"
           "\n"
           "Exit status: 0 when done, 1 when a script command or the app failed, 2 for a usage or\n"
           "script error, 130 after Ctrl-C.\n";
}

}  // namespace kelvane
