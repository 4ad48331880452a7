#pragma once

// Writes the binary property-list format ("bplist00"), which holds every value of a property
// list exactly: strings of any code units (NULs and control characters included) as ASCII or
// UTF-16, reals and dates by their bits, integers over the whole 64-bit signed and unsigned
// range.

#include <string>

#include "platform/foundation/PropertyList.h"

namespace kelvane::inline platform {

// The objects that the list's root reaches, each written once (an object that several containers
// hold stays shared), root first. Time and memory stay linear in the list's size, whatever the
// depth.
std::string writeBinaryPropertyList(const PropertyList& list);

}  // namespace kelvane::inline platform
