#pragma once

// A reference model of the three walks, written plainly from the platform's by-path calls: one
// thread, whole listings, every entry reached by its path, no folder handles, batches or workers.
// It runs the walk on a real tree, removing what the walk removes, and predicts the log lines,
// the size string and the removals that fail. The host has no application groups, no
// preferences file (so the cache limit is the default) and its home folder is `home`.

#include <string>

#include "tests/reliability/Prediction.h"

namespace kelvane {

Prediction runWalkModel(WalkOperation operation, const std::string& home);

}  // namespace kelvane
