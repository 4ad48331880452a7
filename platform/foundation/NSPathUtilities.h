#pragma once

// Foundation's path utilities: the folders of the running process.

#include <string>

namespace kelvane::inline platform {

// The absolute path of the process's home folder. Without a usable one (the folder found is not
// an absolute path, or the user database has no entry for the process's user) it is
// "/dev/null": nothing exists below it and nothing can be created there, so no data folder is
// ever found and no log file is ever made relative to the working folder.
std::string NSHomeDirectory();

}  // namespace kelvane::inline platform
