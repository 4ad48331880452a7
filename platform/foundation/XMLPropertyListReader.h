#pragma once

// Reads the XML property-list format: a `plist` element (or a bare value) holding dict, array,
// key, string, integer, real, date, data, true and false elements, in UTF-8 with or without a
// byte-order mark, or in UTF-16 with one.

#include <optional>
#include <string_view>

#include "platform/foundation/PropertyList.h"

namespace kelvane::inline platform {

// The list that `bytes` hold; none unless every value is read completely and exactly. Not read:
// any other encoding (or a declared one that does not match the bytes), text that is not well
// formed in its encoding, NUL bytes, a document type with inner declarations, entities other
// than the five predefined ones and character references, markup other than CDATA sections inside
// a value's text, a carriage return written raw inside a string or key (readers differ on whether
// it stays), numbers or dates out of range or in forms other than the standard ones, and base64
// that is not well formed. Time and memory stay linear in the size of `bytes`, whatever the
// depth.
std::optional<PropertyList> readXMLPropertyList(std::string_view bytes);

}  // namespace kelvane::inline platform
