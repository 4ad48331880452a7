#include "sim/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace kelvane {

namespace {

constexpr double kDefaultExpectSeconds = 5;
// More fingers than any hand gesture needs: a typo rather than a touch.
constexpr std::size_t kMostFingers = 10;

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<double> seconds(const std::string& word) {
    if (word.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(word.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::size_t> fingers(const std::string& word) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos ||
        word.size() > 2) {
        return std::nullopt;
    }
    const std::size_t count = std::stoul(word);
    if (count == 0 || count > kMostFingers) {
        return std::nullopt;
    }
    return count;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> out;
    for (std::string word; stream >> word;) {
        out.push_back(word);
    }
    return out;
}

// TEXT and what follows it: a quoted string and the rest of the line, or the whole line.
struct TextArgument {
    std::string text;
    std::string rest;
    bool quoted = false;
};

std::expected<TextArgument, std::string> textArgument(const std::string& arguments) {
    if (arguments.empty() || arguments.front() != '"') {
        return TextArgument{arguments, {}, false};
    }
    TextArgument argument{{}, {}, true};
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const char character = arguments[i];
        if (character == '\\' && i + 1 < arguments.size() &&
            (arguments[i + 1] == '"' || arguments[i + 1] == '\\')) {
            argument.text.push_back(arguments[++i]);
        } else if (character == '"') {
            argument.rest = trim(arguments.substr(i + 1));
            return argument;
        } else {
            argument.text.push_back(character);
        }
    }
    return std::unexpected("the quoted text has no closing \"");
}

std::expected<ScriptCommand, std::string> parseCommand(const std::string& line) {
    const std::size_t nameEnd = line.find_first_of(" \t");
    const std::string name = line.substr(0, nameEnd);
    const std::string arguments = nameEnd == std::string::npos ? "" : trim(line.substr(nameEnd));
    const std::vector<std::string> given = words(arguments);
    ScriptCommand command;
    using Kind = ScriptCommand::Kind;

    const auto noArguments = [&](Kind kind) -> std::expected<ScriptCommand, std::string> {
        if (!given.empty()) {
            return std::unexpected(name + " takes nothing after it");
        }
        command.kind = kind;
        return command;
    };

    if (name == "wait") {
        std::optional<double> wanted = given.size() == 1 ? seconds(given[0]) : std::nullopt;
        if (!wanted) {
            return std::unexpected("usage: wait SECONDS");
        }
        command.kind = Kind::wait;
        command.seconds = *wanted;
        return command;
    }
    if (name == "touch") {
        if (given.size() == 2 && given[0] == "down") {
            if (std::optional<std::size_t> count = fingers(given[1])) {
                command.kind = Kind::touchDown;
                command.fingers = *count;
                return command;
            }
        } else if (given.size() == 1 && given[0] == "up") {
            command.kind = Kind::touchUp;
            return command;
        }
        return std::unexpected("usage: touch down N (1 to 10 fingers), or touch up");
    }
    if (name == "press") {
        std::optional<std::size_t> count = given.size() == 2 ? fingers(given[0]) : std::nullopt;
        std::optional<double> held = given.size() == 2 ? seconds(given[1]) : std::nullopt;
        if (!count || !held) {
            return std::unexpected("usage: press N SECONDS (1 to 10 fingers)");
        }
        command.kind = Kind::press;
        command.fingers = *count;
        command.seconds = *held;
        return command;
    }
    if (name == "tap" || name == "expect" || name == "expect-status" || name == "expect-log") {
        auto argument = textArgument(arguments);
        if (!argument) {
            return std::unexpected(argument.error());
        }
        command.kind = name == "tap"             ? Kind::tap
                       : name == "expect"        ? Kind::expect
                       : name == "expect-status" ? Kind::expectStatus
                                                 : Kind::expectLog;
        command.text = argument->text;
        command.seconds = kDefaultExpectSeconds;
        std::string rest = argument->rest;
        const bool waits = command.kind != Kind::tap;
        if (waits && !argument->quoted) {
            // A last word that is a number is the time to wait, when some text comes before it.
            const std::size_t lastBlank = command.text.find_last_of(" \t");
            if (lastBlank != std::string::npos) {
                rest = command.text.substr(lastBlank + 1);
                if (seconds(rest)) {
                    command.text = trim(command.text.substr(0, lastBlank));
                } else {
                    rest.clear();
                }
            }
        }
        if (command.text.empty()) {
            return std::unexpected("usage: " + name + " TEXT" + (waits ? " [SECONDS]" : ""));
        }
        if (!rest.empty()) {
            std::optional<double> wanted = seconds(rest);
            if (command.kind == Kind::tap || !wanted) {
                return std::unexpected("unexpected \"" + rest + "\" after the text");
            }
            command.seconds = *wanted;
        }
        return command;
    }
    if (name == "back") {
        return noArguments(Kind::back);
    }
    if (name == "dismiss") {
        return noArguments(Kind::dismiss);
    }
    if (name == "screen") {
        return noArguments(Kind::screen);
    }
    if (name == "quit") {
        return noArguments(Kind::quit);
    }
    return std::unexpected("unknown command \"" + name + "\"");
}

}  // namespace

std::expected<std::vector<ScriptCommand>, ScriptError> parseScript(std::istream& input) {
    std::vector<ScriptCommand> commands;
    int lineNumber = 0;
    for (std::string raw; std::getline(input, raw);) {
        ++lineNumber;
        const std::string line = trim(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto command = parseCommand(line);
        if (!command) {
            return std::unexpected(ScriptError{lineNumber, command.error()});
        }
        command->line = lineNumber;
        command->source = line;
        commands.push_back(std::move(*command));
    }
    if (input.bad()) {
        return std::unexpected(ScriptError{lineNumber, "the script could not be read"});
    }
    return commands;
}

}  // namespace kelvane
