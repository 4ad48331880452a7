#pragma once

// Reads the names in an open folder in large batches straight from the kernel.

#include <functional>
#include <string_view>

// Calls `visit` with each name of the folder open at `fd`, from its start, except "." and "..".
// `visit` returns false to stop early. Gives 0, or the error number of a failed read.
int readDirectoryNames(int fd, const std::function<bool(std::string_view name)>& visit);
