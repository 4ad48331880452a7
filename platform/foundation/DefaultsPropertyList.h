#pragma once

// The dictionary of a user-defaults file: read from the file's bytes in any property-list format
// (XML, binary, JSON, OpenStep), asked for integers, changed and written back as XML. Every other
// key and value it holds is kept as read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class DefaultsPropertyList {
  public:
    // The dictionary in a defaults file's bytes; an empty one when the bytes are empty, corrupt,
    // cut off, or hold something other than a dictionary.
    explicit DefaultsPropertyList(std::string_view bytes);
    ~DefaultsPropertyList();
    DefaultsPropertyList(const DefaultsPropertyList&) = delete;
    DefaultsPropertyList& operator=(const DefaultsPropertyList&) = delete;

    // The integer stored under `key`: an integer (one beyond the signed range wraps), a real
    // within the signed range cut to its whole part, a boolean as 1 or 0, or a string's leading
    // decimal number. None when nothing of these kinds is stored there.
    std::optional<int64_t> integerForKey(const std::string& key) const;

    void setInteger(int64_t value, const std::string& key);

    // The dictionary as an XML property list; none when it cannot be written.
    std::optional<std::string> xml() const;

  private:
    void* dictionary_;  // a plist_t dictionary, owned
};
