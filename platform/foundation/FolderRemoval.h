#pragma once

#include <expected>
#include <string>

#include "platform/foundation/NSError.h"

// Removes a folder with everything in it. Links are removed, never followed, and the walk keeps
// one open folder at a time with no recursion, so any depth is removed without running out of
// stack or file descriptors. Stops at the first item that cannot be removed.
[[nodiscard]] std::expected<void, NSError> removeFolderWithContents(const std::string& path);
