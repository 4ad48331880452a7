#pragma once

// A script of commands for the stand-in app, one a line (scriptCommands lists them). Blank lines
// and lines whose first non-blank character is "#" are skipped, and so is a "#" after a blank
// and everything after it, outside a quoted text; a UTF-8 byte-order mark at the start is
// skipped too.
//
// TEXT is the rest of the line, or a double-quoted string (with \" and \\) when it has to end in
// a number, keep surrounding blanks or hold " #". A time is a number of seconds, never negative.

#include <expected>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

struct ScriptCommand {
    enum class Kind {
        Wait,
        TouchDown,
        TouchUp,
        Press,
        Tap,
        Back,
        Dismiss,
        Screen,
        Expect,
        ExpectStatus,
        ExpectLog,
        Quit
    };

    Kind kind = Kind::Quit;
    // The line of the script it came from, counted from 1.
    int line = 0;
    // The line as written, for messages.
    std::string source;
    double seconds = 0;
    std::size_t fingers = 0;
    std::string text;
    // The size `screen` draws at; none for the script's screen of 80 by 24.
    std::optional<std::pair<int, int>> size;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

std::expected<std::vector<ScriptCommand>, ScriptError> parseScript(std::istream& input);

struct ScriptCommandHelp {
    std::string usage;    // "expect TEXT [SECONDS]"
    std::string meaning;  // what it does, one sentence
};
// Every command, in the order --help and the manual page list them.
const std::vector<ScriptCommandHelp>& scriptCommands();

}  // namespace kelvane
