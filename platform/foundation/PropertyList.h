#pragma once

// A property list held as a table of objects that name each other by index, as the binary format
// stores them. Nothing is nested in memory: a list of any depth is built, walked and written
// without recursion, and an object that several containers hold (as binary files share equal
// values) is held once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::inline platform {

class PropertyList {
  public:
    using Index = uint32_t;

    enum class Kind : uint8_t { Boolean, Integer, Real, Date, Data, String, Array, Dictionary };

    struct Object {
        Kind kind = Kind::Boolean;
        // Integer: 16 when the value is above INT64_MAX (`bits` then read unsigned), else 8.
        // Real: 4 for a single-precision value (its bits in the low half of `bits`), else 8.
        uint8_t size = 8;
        // Boolean: 0 or 1; Integer: the value in two's complement; Real and Date: the IEEE 754
        // bits (a date counts seconds since 2001-01-01 00:00:00 UTC).
        uint64_t bits = 0;
        // String: UTF-16 code units of the text pool; Data: bytes of the data pool; Array: items
        // of the item pool; Dictionary: `count` pairs of the item pool, key before value.
        std::size_t first = 0;
        std::size_t count = 0;
    };

    Index addBoolean(bool value);
    // An integer in the range [INT64_MIN, UINT64_MAX]: `bits` is read unsigned when
    // `aboveInt64` is set.
    Index addInteger(uint64_t bits, bool aboveInt64);
    // A real from its IEEE 754 bits: a double's when `size` is 8, a float's when it is 4.
    Index addReal(uint64_t bits, uint8_t size);
    // A date from the IEEE 754 bits of its seconds since 2001-01-01 00:00:00 UTC.
    Index addDate(uint64_t bits);
    Index addData(std::string_view bytes);
    Index addString(std::u16string_view text);
    Index addArray(std::span<const Index> items);
    // `pairs` holds each key (a string object) followed by its value.
    Index addDictionary(std::span<const Index> pairs);

    std::size_t objectCount() const { return objects_.size(); }
    const Object& object(Index index) const { return objects_[index]; }
    // A string's text, a data object's bytes; empty for an object of another kind.
    std::u16string_view text(const Object& string) const;
    std::string_view bytes(const Object& data) const;
    // An array's items, or a dictionary's pairs (key, value, key, value...); empty for an object
    // of another kind.
    std::span<const Index> items(const Object& container) const;

    Index root() const { return root_; }
    void setRoot(Index index) { root_ = index; }

    // The value under `key` in the dictionary `dictionary`: the first pair whose key's text is
    // `key`.
    std::optional<Index> valueForKey(Index dictionary, std::u16string_view key) const;
    // Replaces the root dictionary with one whose pair for `key` holds `value` (a new pair at the
    // end when it had none). Objects that other containers share stay as they are.
    void setRootValue(std::u16string_view key, Index value);

    // Whether some dictionary, anywhere in the table, names a key twice (by the keys' texts).
    bool hasDuplicateKeys() const;

  private:
    Index add(const Object& object);

    std::vector<Object> objects_;
    std::u16string texts_;
    std::string datas_;
    std::vector<Index> items_;
    Index root_ = 0;
};

}  // namespace kelvane::inline platform
