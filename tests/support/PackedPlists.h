#pragma once

// Defaults files of about `bytes` bytes that pack as many objects into them as each format
// allows, the costliest to read for their size: one-byte objects (in the binary form each with
// its offset of three bytes, beside an empty dictionary that is the root; in XML, "<true/>"
// elements of one array under the root), and one dictionary of as many keys as fit, each with
// the same value.

#include <cstddef>
#include <string>

namespace kelvane {

std::string packedBinaryPlist(std::size_t bytes);
std::string packedXMLPlist(std::size_t bytes);
std::string manyKeysBinaryPlist(std::size_t bytes);
std::string manyKeysXMLPlist(std::size_t bytes);

}  // namespace kelvane
