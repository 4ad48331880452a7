#pragma once

// The dictionary of a user-defaults file: read from the file's bytes in the binary or XML
// property-list format, asked for integers, changed and written back in the binary format.
// Every other key keeps its value exactly, with its type, as read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.h"

namespace kelvane::inline platform {

class DefaultsPropertyList {
  public:
    // The dictionary in a defaults file's bytes: an empty one when there are no bytes. None
    // unless the bytes hold a dictionary that is read completely and exactly (see
    // readBinaryPropertyList and readXMLPropertyList) and no dictionary in it names a key twice,
    // so that writing back what was read can lose nothing.
    static std::optional<DefaultsPropertyList> read(std::string_view bytes);

    // The integer stored under `key`: an integer (one beyond the signed range wraps), a real
    // within the signed range cut to its whole part, a boolean as 1 or 0, or a string's leading
    // decimal number. None when nothing of these kinds is stored there.
    std::optional<int64_t> integerForKey(const std::string& key) const;

    // Stores the integer under `key`, in place of what was there. False, and nothing changed,
    // when the key is not well-formed UTF-8.
    bool setInteger(int64_t value, const std::string& key);

    // The dictionary in the binary property-list format.
    std::string binary() const;

    const PropertyList& propertyList() const { return list_; }

  private:
    explicit DefaultsPropertyList(PropertyList list) : list_(std::move(list)) {}

    PropertyList list_;
};

}  // namespace kelvane::inline platform
