#include "sim/SimOptions.h"

#include <filesystem>
#include <system_error>

#include "sim/HelpOverlay.h"
#include "sim/Script.h"
#include "sim/WordWrap.h"

namespace kelvane {

namespace {

// The error_code overload reports failure through an empty path instead of throwing, and the path
// is then kept as given. Normalizing works on the text alone and follows no symbolic links: in
// /work, "x/../home" becomes "/work/home".
std::string absolute(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path made = std::filesystem::absolute(path, ignored);
    return made.empty() ? path : made.lexically_normal().string();
}

// Must name the same options as store(), whose last branch takes whatever it doesn't recognize as
// --script.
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
        // Checked before the assignment, so a refused identifier doesn't reach the options.
        if (auto checked = checkBundleIdentifier(value); !checked) {
            return checked;
        }
        options.bundleIdentifier = value;
    } else if (option == "--group") {
        // Splits at the first "=", so the folder may hold more of them: "a=b=c" is the group "a"
        // with the folder "b=c". A missing "=", an empty ID and an empty DIR are all refused.
        const std::size_t equals = value.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
            return std::unexpected("--group takes ID=DIR, not " + value);
        }
        // Repeated groups add up in the order given; for the other options with a value, the last
        // one wins.
        options.groups.emplace_back(value.substr(0, equals), absolute(value.substr(equals + 1)));
    } else if (option == "--tweaks") {
        options.tweaks = absolute(value);
        // Needed because tweaks already holds the default, so its value alone can't tell whether
        // the user chose the folder.
        options.tweaksGiven = true;
    } else {
        // "-" has to stay as it is: made absolute, it would name a file called "-" in the current
        // folder.
        options.script = value == "-" ? value : absolute(value);
    }
    return {};
}

// Names and what they do, two columns wrapped to 79 columns: a name too long for its column has the
// line to itself.
std::string helpList(const std::vector<std::pair<std::string, std::string>>& entries) {
    constexpr int kNameColumn = 22;
    constexpr int kWidth = 79;
    std::string list;
    for (const std::string& line : twoColumns(entries, kNameColumn, 2, kWidth - kNameColumn - 2)) {
        list += "  " + line + "\n";
    }
    return list;
}

}  // namespace

std::expected<SimOptions, std::string> parseSimOptions(const std::vector<std::string>& arguments,
                                                       std::string defaultTweaks) {
    SimOptions options;
    // Kept exactly as the caller passed it; only a folder from the command line is made absolute.
    options.tweaks = std::move(defaultTweaks);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is refused as an argument of its own, but is accepted as a value, because
        // values are consumed below without passing this test.
        if (!argument.starts_with("-") || argument == "-") {
            return std::unexpected("unexpected argument " + argument);
        }
        const std::size_t equals = argument.find('=');
        // Without an "=", equals is npos and substr yields the whole argument. With
        // "--group=ID=DIR" the first "=" ends the option, leaving "ID=DIR" for store() to split.
        const std::string option = argument.substr(0, equals);
        if (option == "--help" || option == "-h" || option == "--version") {
            if (equals != std::string::npos) {
                return std::unexpected(option + " takes no value");
            }
            (option == "--version" ? options.version : options.help) = true;
            // The parse goes on after --help or --version, so a mistake later on the line is still
            // reported.
            continue;
        }
        if (!takesValue(option)) {
            return std::unexpected("unknown option " + option);
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Advances the index so that the loop doesn't read the value again as an option. The
            // value is taken even when it begins with "-".
            value = arguments[++i];
        }
        // Covers an option at the end of the line, "--home=" and an empty next argument alike.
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
    std::string usage =
        "usage: kelvane-sim [--home DIR] [--bundle-id ID] [--group ID=DIR]...\n"
        "                   [--tweaks DIR] [--script FILE|-]\n"
        "       kelvane-sim --make-demo DIR\n"
        "       kelvane-sim --help | --version\n"
        "\n"
        "Plays the messenger app: loads the tweaks whose filter names its bundle\n"
        "identifier, then shows its window in the terminal, or runs a script of\n"
        "commands against it. Each option's value may also follow an \"=\" (--home=DIR).\n"
        "\n"
        "  --home DIR            the app's home folder (default: a fresh demo sandbox in\n"
        "                        a new temporary folder)\n"
        "  --make-demo DIR       write the demo telegram-data tree into DIR and exit\n"
        "  --bundle-id ID        the app's bundle identifier (ph.telegra.Telegraph)\n"
        "  --group ID=DIR        an application-group entitlement and its container;\n"
        "                        repeatable\n"
        "  --tweaks DIR          the folder of tweak libraries and their filters\n"
        "                        (default: " +
        defaultTweaks +
        ")\n"
        "  --script FILE         run the commands of FILE (- for standard input)\n"
        "                        instead of the terminal front end\n"
        "  -h, --help            show this help and exit\n"
        "  --version             show the version and exit\n";
    usage += "\nKeys of the terminal front end (? shows them there):\n";
    usage += helpList(HelpOverlay::keys());
    usage += "\nScript commands, one a line (# starts a comment):\n";
    std::vector<std::pair<std::string, std::string>> commands;
    for (const ScriptCommandHelp& command : scriptCommands()) {
        commands.emplace_back(command.usage, command.meaning);
    }
    usage += helpList(commands);
    return usage +
           "\n"
           "Exit status: 0 when done; 1 when a script command, the app or the terminal\n"
           "failed; 2 for a usage or script error; 130 after Ctrl-C.\n"
           "\n"
           "The manual page says more: man kelvane-sim\n";
}

}  // namespace kelvane
