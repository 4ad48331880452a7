#pragma once

// A script of commands for the stand-in app, one a line; blank lines and lines whose first
// non-blank character is "#" are skipped.
//
//   wait SECONDS          run the app for that long
//   touch down N          N more fingers touch down on the key window
//   touch up              every finger lifts
//   press N SECONDS       N fingers touch down, stay for SECONDS, and lift
//   tap TEXT              tap the row, button, menu item or alert action showing TEXT, once
//                         it can be reached (5 s at most)
//   back                  go back in the navigation bar
//   dismiss               close the menu, cancel the alert or dismiss the presented screen
//   screen                print the screen as text
//   expect TEXT [SECONDS] wait (5 s unless SECONDS is given) until TEXT is in the app's window
//   expect-status TEXT [SECONDS]
//                         the same for the status lines below the window
//   expect-log TEXT [SECONDS]
//                         the same for the diagnostic log file, which the log queue appends to
//                         after the tweak has logged: wait for a line there before opening a
//                         view that reads the file
//   quit                  end the script
//
// TEXT is the rest of the line, or a double-quoted string (with \" and \\) when it has to end in
// a number or keep surrounding blanks.

#include <expected>
#include <istream>
#include <string>
#include <vector>

namespace kelvane {

struct ScriptCommand {
    enum class Kind {
        wait,
        touchDown,
        touchUp,
        press,
        tap,
        back,
        dismiss,
        screen,
        expect,
        expectStatus,
        expectLog,
        quit
    };

    Kind kind = Kind::quit;
    // The line of the script it came from, counted from 1.
    int line = 0;
    // The line as written, for messages.
    std::string source;
    double seconds = 0;
    std::size_t fingers = 0;
    std::string text;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

std::expected<std::vector<ScriptCommand>, ScriptError> parseScript(std::istream& input);

}  // namespace kelvane
