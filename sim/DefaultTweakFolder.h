#pragma once

// The tweak folder kelvane-sim loads from when the command line names none: the folder at
// `relative` from the folder of the running executable, as the build lays it out and as
// `cmake --install` installs it, so an installed kelvane-sim needs neither the source nor the
// build tree. A link to the executable leads to the folder beside what it links to.

#include <string>
#include <string_view>

namespace kelvane {

std::string defaultTweakFolder(std::string_view relative);

}  // namespace kelvane
