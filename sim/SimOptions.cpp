#include "sim/SimOptions.h"

#include <filesystem>
#include <system_error>

namespace {

std::string absolute(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path made = std::filesystem::absolute(path, ignored);
    return made.empty() ? path : made.lexically_normal().string();
}

}  // namespace

std::expected<SimOptions, std::string> parseSimOptions(const std::vector<std::string>& arguments,
                                                       std::string defaultTweaks) {
    SimOptions options;
    options.tweaks = std::move(defaultTweaks);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        const bool takesValue = option == "--home" || option == "--make-demo" ||
                                option == "--bundle-id" || option == "--group" ||
                                option == "--tweaks" || option == "--script";
        if (!takesValue) {
            return std::unexpected("unknown option " + option);
        }
        if (i + 1 == arguments.size()) {
            return std::unexpected(option + " needs a value");
        }
        const std::string& value = arguments[++i];
        if (value.empty()) {
            return std::unexpected(option + " needs a value");
        }
        if (option == "--home") {
            options.home = absolute(value);
        } else if (option == "--make-demo") {
            options.makeDemo = absolute(value);
        } else if (option == "--bundle-id") {
            options.bundleIdentifier = value;
        } else if (option == "--group") {
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
                return std::unexpected("--group takes ID=DIR, not " + value);
            }
            options.groups.emplace_back(value.substr(0, equals),
                                        absolute(value.substr(equals + 1)));
        } else if (option == "--tweaks") {
            options.tweaks = absolute(value);
        } else {
            options.script = value == "-" ? value : absolute(value);
        }
    }
    if (options.makeDemo && (options.home || options.script)) {
        return std::unexpected(
            "--make-demo writes a demo tree and exits; it takes no --home or "
            "--script");
    }
    return options;
}

std::string simUsage() {
    return "usage: kelvane-sim [--home DIR] [--bundle-id ID] [--group ID=DIR]... [--tweaks DIR]\n"
           "                   [--script FILE|-]\n"
           "       kelvane-sim --make-demo DIR\n"
           "\n"
           "  --home DIR        the app's home folder (default: a fresh demo sandbox in a new\n"
           "                    temporary folder)\n"
           "  --make-demo DIR   write the demo telegram-data tree into DIR and exit\n"
           "  --bundle-id ID    the app's bundle identifier (default ph.telegra.Telegraph)\n"
           "  --group ID=DIR    an application-group entitlement and its container; repeatable\n"
           "  --tweaks DIR      the folder of tweak libraries and their .filter files\n"
           "  --script FILE     run the commands of FILE (- for standard input) instead of the\n"
           "                    terminal front end\n";
}
