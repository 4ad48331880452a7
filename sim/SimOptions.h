#pragma once

// The stand-in app's command line. Each option with a value takes it as the next argument or
// after "=" in the same one (`--home DIR`, `--home=DIR`).

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

struct SimOptions {
    // The app's home folder; none for a fresh demo sandbox in a new temporary folder.
    std::optional<std::string> home;
    // Write the demo tree into this folder and exit.
    std::optional<std::string> makeDemo;
    std::string bundleIdentifier = "ph.telegra.Telegraph";
    // Application-group entitlements and their containers, in entitlement order.
    std::vector<std::pair<std::string, std::string>> groups;
    // The folder the tweaks are loaded from, and whether the command line named it.
    std::string tweaks;
    bool tweaksGiven = false;
    // A script to run instead of the terminal front end; "-" for standard input.
    std::optional<std::string> script;
    bool help = false;
    bool version = false;
};

// The options of `arguments` (without the program name); folders are made absolute. The error
// is one sentence for the user.
std::expected<SimOptions, std::string> parseSimOptions(const std::vector<std::string>& arguments,
                                                       std::string defaultTweaks);

// The usage text, for --help, naming `defaultTweaks` as the default tweak folder.
std::string simUsage(const std::string& defaultTweaks);

}  // namespace kelvane
