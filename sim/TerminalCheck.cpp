/*
 * Loads the terminal description that TERM names, asks it for cursor movement and frees it again.
 */
#include "sim/TerminalCheck.h"

// term.h defines macros named after capabilities (`lines`, `columns`): this file includes
// nothing else of the project.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace kelvane {

std::optional<std::string> terminalProblem() {
    const char* given = std::getenv("TERM");
    const std::string name = given != nullptr ? given : "";
    int error = 0;
    // Given a place for the error, setupterm returns it instead of printing a message and ending
    // the process.
    if (name.empty() || setupterm(name.c_str(), STDOUT_FILENO, &error) != OK) {
        return "cannot use the terminal (TERM=" + name +
               "): its type is unknown; set TERM to it, or run commands with --script FILE";
    }
    const char* move = tigetstr("cup");
    const bool addressable = move != nullptr && move != reinterpret_cast<char*>(-1);
    // The capability was tested above because its string belongs to the description freed here.
    del_curterm(cur_term);
    if (!addressable) {
        return "cannot use the terminal (TERM=" + name +
               "): it cannot move its cursor; use another, or run commands with --script FILE";
    }
    return std::nullopt;
}

}  // namespace kelvane
