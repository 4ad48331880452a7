#pragma once

// Reads the binary property-list format ("bplist00"): a header, the objects, a table of their
// offsets and a trailer that gives the sizes of offsets and object references, the number of
// objects, the root and where the table starts.

#include <optional>
#include <string_view>

#include "platform/foundation/PropertyList.h"

namespace kelvane::inline platform {

// The list that `bytes` hold, with its objects in the file's order; none unless every object
// of the table is read completely and exactly: a known kind, within the object area, apart from
// every other object, referring only to objects of the table, with string keys and no container
// that holds itself. Time and memory stay linear in the size of `bytes`, whatever the depth.
std::optional<PropertyList> readBinaryPropertyList(std::string_view bytes);

}  // namespace kelvane::inline platform
