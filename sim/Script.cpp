#include "sim/Script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "sim/SimScreen.h"

namespace kelvane {

namespace {

constexpr double kDefaultExpectSeconds = 5;
// More fingers than any hand gesture needs: a typo rather than a touch.
constexpr std::size_t kMostFingers = 10;
// The largest screen `screen` draws: more than any terminal shows.
constexpr int kLargestScreen = 1000;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Carriage returns are trimmed too, so scripts with Windows line endings parse the same.
std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The line without a comment: "#" at its start or after a blank, outside a quoted text.
std::string withoutComment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (quoted && line[i] == '\\' && i + 1 < line.size()) {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && line[i] == '#' &&
                   (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

// A word that reads as a number, whatever its sign.
std::optional<double> number(const std::string& word) {
    if (word.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(word.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A time in seconds: a number that is not negative. The error names what is wrong.
std::expected<double, std::string> seconds(const std::string& word, const std::string& usage) {
    const std::optional<double> value = number(word);
    if (!value) {
        return std::unexpected("usage: " + usage);
    }
    if (*value < 0) {
        return std::unexpected("a time cannot be negative: " + word);
    }
    return *value;
}

// Digits only, and at most two of them, so stoul can neither throw nor overflow. "05" gives 5,
// while "0" and "11" are refused.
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

// A side of the screen `screen` draws: no smaller than the front end's smallest terminal, on
// which the app's screen is drawn at all.
std::optional<int> screenSide(const std::string& word, int smallest) {
    if (word.empty() || word.size() > 4 ||
        word.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int side = std::stoi(word);
    return side >= smallest && side <= kLargestScreen ? std::optional<int>(side) : std::nullopt;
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

// Inside quotes a backslash escapes only a quote or another backslash; before any other character
// it stays in the text. The arguments "say \"hi\"" 3 give the text say "hi" and the rest 3.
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

// The edits that turn one word into the other (Levenshtein distance).
std::size_t editsBetween(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string commandName(const ScriptCommandHelp& command) {
    return command.usage.substr(0, command.usage.find(' '));
}

// An unknown command: the nearest command when one is near, and every command.
std::string unknownCommand(const std::string& name) {
    std::string nearest;
    std::size_t fewest = 3;
    std::vector<std::string> names;
    for (const ScriptCommandHelp& command : scriptCommands()) {
        const std::string known = commandName(command);
        if (std::find(names.begin(), names.end(), known) == names.end()) {
            names.push_back(known);
        }
        if (const std::size_t edits = editsBetween(name, known); edits < fewest) {
            fewest = edits;
            nearest = known;
        }
    }
    std::string listed;
    for (const std::string& known : names) {
        listed += (listed.empty() ? "" : ", ") + known;
    }
    return "unknown command \"" + name + "\"" +
           (nearest.empty() ? "" : " (did you mean \"" + nearest + "\"?)") + "; the commands are " +
           listed;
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
        if (given.size() != 1) {
            return std::unexpected("usage: wait SECONDS");
        }
        auto wanted = seconds(given[0], "wait SECONDS");
        if (!wanted) {
            return std::unexpected(wanted.error());
        }
        command.kind = Kind::Wait;
        command.seconds = *wanted;
        return command;
    }
    if (name == "touch") {
        if (given.size() == 2 && given[0] == "down") {
            if (std::optional<std::size_t> count = fingers(given[1])) {
                command.kind = Kind::TouchDown;
                command.fingers = *count;
                return command;
            }
        } else if (given.size() == 1 && given[0] == "up") {
            command.kind = Kind::TouchUp;
            return command;
        }
        return std::unexpected("usage: touch down N (1 to 10 fingers), or touch up");
    }
    if (name == "press") {
        const std::string usage = "press N SECONDS (1 to 10 fingers)";
        std::optional<std::size_t> count = given.size() == 2 ? fingers(given[0]) : std::nullopt;
        if (!count) {
            return std::unexpected("usage: " + usage);
        }
        auto held = seconds(given[1], usage);
        if (!held) {
            return std::unexpected(held.error());
        }
        command.kind = Kind::Press;
        command.fingers = *count;
        command.seconds = *held;
        return command;
    }
    if (name == "tap" || name == "expect" || name == "expect-status" || name == "expect-log") {
        auto argument = textArgument(arguments);
        if (!argument) {
            return std::unexpected(argument.error());
        }
        command.kind = name == "tap"             ? Kind::Tap
                       : name == "expect"        ? Kind::Expect
                       : name == "expect-status" ? Kind::ExpectStatus
                                                 : Kind::ExpectLog;
        command.text = argument->text;
        command.seconds = kDefaultExpectSeconds;
        std::string rest = argument->rest;
        const bool waits = command.kind != Kind::Tap;
        const std::string usage = name + " TEXT" + (waits ? " [SECONDS]" : "");
        if (waits && !argument->quoted) {
            // A last word that is a number is the time to wait, when some text comes before it.
            const std::size_t lastBlank = command.text.find_last_of(" \t");
            if (lastBlank != std::string::npos) {
                rest = command.text.substr(lastBlank + 1);
                if (number(rest)) {
                    command.text = trim(command.text.substr(0, lastBlank));
                } else {
                    rest.clear();
                }
            }
        }
        if (command.text.empty()) {
            return std::unexpected("usage: " + usage);
        }
        if (!rest.empty()) {
            if (command.kind == Kind::Tap || !number(rest)) {
                return std::unexpected("unexpected \"" + rest + "\" after the text");
            }
            auto wanted = seconds(rest, usage);
            if (!wanted) {
                return std::unexpected(wanted.error() + " (quote a text that ends in a number)");
            }
            command.seconds = *wanted;
        }
        return command;
    }
    if (name == "screen") {
        if (given.empty()) {
            command.kind = Kind::Screen;
            return command;
        }
        const std::optional<int> columns =
            given.size() == 2 ? screenSide(given[0], kSmallestColumns) : std::nullopt;
        const std::optional<int> rows =
            given.size() == 2 ? screenSide(given[1], kSmallestRows) : std::nullopt;
        if (!columns || !rows) {
            const std::string largest = std::to_string(kLargestScreen);
            return std::unexpected("usage: screen [COLUMNS ROWS] (COLUMNS " +
                                   std::to_string(kSmallestColumns) + " to " + largest + ", ROWS " +
                                   std::to_string(kSmallestRows) + " to " + largest + ")");
        }
        command.kind = Kind::Screen;
        command.size = std::pair(*columns, *rows);
        return command;
    }
    if (name == "back") {
        return noArguments(Kind::Back);
    }
    if (name == "dismiss") {
        return noArguments(Kind::Dismiss);
    }
    if (name == "quit") {
        return noArguments(Kind::Quit);
    }
    return std::unexpected(unknownCommand(name));
}

}  // namespace

const std::vector<ScriptCommandHelp>& scriptCommands() {
    static const std::vector<ScriptCommandHelp> list = {
        {"wait SECONDS", "runs the app for that long"},
        {"touch down N", "N more fingers touch down on the key window"},
        {"touch up", "every finger lifts"},
        {"press N SECONDS", "N fingers touch down, stay for that long, and lift"},
        {"tap TEXT",
         "acts on the row, button, menu item or alert action showing TEXT as Enter does (the "
         "whole text first, then a text beginning with it, then one holding it), once it can "
         "be reached: 5 s at most"},
        {"back", "goes back in the navigation bar"},
        {"dismiss", "closes the menu, cancels the alert, or dismisses the presented screen"},
        {"screen [COLUMNS ROWS]",
         "prints the screen as text, as the terminal front end draws it: 80 by 24 unless given"},
        {"expect TEXT [SECONDS]", "waits (5 s unless given) until TEXT is in the app's window"},
        {"expect-status TEXT [SECONDS]", "the same for the status lines"},
        {"expect-log TEXT [SECONDS]",
         "the same for the diagnostic log file, which the tweak's log queue appends to a moment "
         "after the tweak logged: wait for a line there before opening a view that reads it"},
        {"quit", "ends the script"},
    };
    return list;
}

std::expected<std::vector<ScriptCommand>, ScriptError> parseScript(std::istream& input) {
    std::vector<ScriptCommand> commands;
    int lineNumber = 0;
    for (std::string raw; std::getline(input, raw);) {
        ++lineNumber;
        if (lineNumber == 1 && raw.starts_with(kByteOrderMark)) {
            raw.erase(0, kByteOrderMark.size());
        }
        const std::string line = trim(withoutComment(raw));
        if (line.empty()) {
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
        return std::unexpected(ScriptError{lineNumber + 1, "the script could not be read"});
    }
    return commands;
}

}  // namespace kelvane
