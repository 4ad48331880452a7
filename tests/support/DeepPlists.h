#pragma once

// Defaults files whose value under "deep" is an array holding an array... `depth` arrays deep,
// beside the limit 314572800 under "maxCacheLimit" and the string "night" under "theme": far
// deeper than a reader that recurses could take.

#include <string>

namespace kelvane {

std::string deepBinaryPlist(int depth);
std::string deepXMLPlist(int depth);

}  // namespace kelvane
