#pragma once

// Whether the terminal front end can draw on the terminal that TERM names, asked before anything
// else starts (so that nothing is made for a run that cannot go on).

#include <optional>
#include <string>

namespace kelvane {

// Why it cannot (TERM unknown or empty, or a terminal that cannot move its cursor, which draws
// the whole picture on one line), one sentence that names --script; none when it can. Reads the
// terminal description only.
std::optional<std::string> terminalProblem();

}  // namespace kelvane
