#pragma once

// A property list held as a table of objects that name each other by index, as the binary format
// stores them. Nothing is nested in memory: a list of any depth is built, walked and written
// without recursion, and an object that several containers hold (as binary files share equal
// values) is held once.
//
// An object takes nine bytes of the table, whatever its kind: one for its kind and width, eight
// for its value or for where its text, bytes or items lie in the pools beside the table. So a
// list read from a file takes a small multiple of the file's size however many small objects
// the file packs.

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

    // The most objects, text units, bytes or items a list holds in each of its pools; the
    // readers refuse larger inputs.
    static constexpr std::size_t kLargestPool = std::size_t{1} << 30;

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

    // Makes room for that many more objects, text units, bytes and items, for a reader that
    // knows how many it will add, and for a small change after.
    void reserve(std::size_t objects, std::size_t texts, std::size_t datas, std::size_t items);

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
    // A string whose text `append` puts at the end of the text pool it is given, so that a
    // reader's text needs no copy of its own; none when `append` gives false, and the list is
    // then unfinished, to be dropped.
    template <typename Append>
    std::optional<Index> addStringBy(Append append);
    Index addArray(std::span<const Index> items);
    // `pairs` holds each key (a string object) followed by its value.
    Index addDictionary(std::span<const Index> pairs);
    // An array of `count` items, or a dictionary of `count` pairs, whose items (key before value)
    // `item(i)` gives in order, straight into the item pool; none when `item` gives none, and
    // the list is then unfinished, to be dropped.
    template <typename ItemAt>
    std::optional<Index> addContainer(Kind kind, std::size_t count, ItemAt item);

    std::size_t objectCount() const { return kinds_.size(); }
    Object object(Index index) const;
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
    // Makes the root dictionary's pair for `key` hold `value` (a new pair at the end when it had
    // none). Objects that other containers share stay as they are.
    void setRootValue(std::u16string_view key, Index value);

    // Whether some dictionary, anywhere in the table, names a key twice (by the keys' texts).
    bool hasDuplicateKeys() const;

  private:
    // The kind in the low bits, and a flag for the wider of an integer's or real's two sizes.
    static constexpr uint8_t kWide = 0x10;

    Index add(Kind kind, bool wide, uint64_t value);
    // Where a string's, data object's or container's part of its pool lies, in one value.
    Index addSpan(Kind kind, std::size_t first, std::size_t count);

    std::vector<uint8_t> kinds_;  // by object: its kind, and kWide
    std::vector<uint64_t>
        values_;  // by object: its bits, or its pool's first (high half) and count
    std::u16string texts_;
    std::string datas_;
    std::vector<Index> items_;
    Index root_ = 0;
};

template <typename ItemAt>
std::optional<PropertyList::Index> PropertyList::addContainer(Kind kind, std::size_t count,
                                                              ItemAt item) {
    const std::size_t first = items_.size();
    const std::size_t length = kind == Kind::Dictionary ? 2 * count : count;
    for (std::size_t i = 0; i < length; ++i) {
        std::optional<Index> next = item(i);
        if (!next) {
            return std::nullopt;
        }
        items_.push_back(*next);
    }
    return addSpan(kind, first, count);
}

template <typename Append>
std::optional<PropertyList::Index> PropertyList::addStringBy(Append append) {
    const std::size_t first = texts_.size();
    if (!append(texts_)) {
        return std::nullopt;
    }
    return addSpan(Kind::String, first, texts_.size() - first);
}

}  // namespace kelvane::inline platform
