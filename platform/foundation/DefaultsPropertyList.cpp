/*
 * Turns the bytes of a defaults file into a property list with a dictionary at its root, then
 * answers integer queries and edits on it. The first bytes choose the binary or the XML reader,
 * and a list that fails the checks after that never becomes an object, so the other methods can
 * count on a dictionary root. Keys come in as UTF-8 and are converted to UTF-16 before each lookup
 * or store. Edits change only the list in memory; the caller has to ask for the binary form and
 * save it.
 */
#include "platform/foundation/DefaultsPropertyList.h"

#include <bit>
#include <limits>

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/BinaryPropertyListWriter.h"
#include "platform/foundation/UnicodeConversion.h"
#include "platform/foundation/XMLPropertyListReader.h"

namespace kelvane::inline platform {

namespace {

using Kind = PropertyList::Kind;

// The range of doubles that convert to int64_t: [-2^63, 2^63).
constexpr double kLowestInteger = -9223372036854775808.0;
constexpr double kBeyondHighestInteger = 9223372036854775808.0;

// The leading decimal number of a text, after white space and an optional sign, as `strtoll`
// reads it: 0 when there is none, the nearest end of the range when it is beyond.
int64_t leadingInteger(std::u16string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r'))) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == u'-';
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        ++at;
    }
    // The negative side reaches one further, 2^63 against 2^63 - 1, so the lowest int64_t is read
    // in full.
    const uint64_t limit = negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX};
    uint64_t magnitude = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        const unsigned digit = text[at] - u'0';
        // Tested before multiplying, so that magnitude * 10 + digit cannot pass the limit. With
        // the limit 9223372036854775807 and magnitude 922337203685477580, a next digit of 7 is
        // accepted, while 8 lowers the quotient to 922337203685477579 and gives the highest value.
        if (magnitude > (limit - digit) / 10) {
            return negative ? std::numeric_limits<int64_t>::min()
                            : std::numeric_limits<int64_t>::max();
        }
        magnitude = magnitude * 10 + digit;
    }
    // Negates while still unsigned: 2^63 has no positive int64_t, yet ~magnitude + 1 leaves the
    // bits of the lowest one.
    return negative ? static_cast<int64_t>(~magnitude + 1) : static_cast<int64_t>(magnitude);
}

std::optional<int64_t> integerOf(const PropertyList& list, const PropertyList::Object& object) {
    switch (object.kind) {
        case Kind::Integer:
            return static_cast<int64_t>(object.bits);
        case Kind::Real: {
            const double value = object.size == 4
                                     ? std::bit_cast<float>(static_cast<uint32_t>(object.bits))
                                     : std::bit_cast<double>(object.bits);
            // A NaN, an infinity or a number beyond the range has no integer value.
            if (!(value >= kLowestInteger && value < kBeyondHighestInteger)) {
                return std::nullopt;
            }
            // The cast drops the fraction toward zero, so -2.7 gives -2.
            return static_cast<int64_t>(value);
        }
        case Kind::Boolean:
            return object.bits != 0 ? 1 : 0;
        case Kind::String:
            return leadingInteger(list.text(object));
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<DefaultsPropertyList> DefaultsPropertyList::read(std::string_view bytes) {
    if (bytes.empty()) {
        PropertyList empty;
        empty.setRoot(empty.addDictionary({}));
        return DefaultsPropertyList(std::move(empty));
    }
    std::optional<PropertyList> list =
        bytes.starts_with("bplist") ? readBinaryPropertyList(bytes) : readXMLPropertyList(bytes);
    if (!list || list->object(list->root()).kind != Kind::Dictionary || list->hasDuplicateKeys()) {
        return std::nullopt;
    }
    return DefaultsPropertyList(std::move(*list));
}

std::optional<int64_t> DefaultsPropertyList::integerForKey(const std::string& key) const {
    std::optional<std::u16string> name = utf16FromUTF8(key);
    if (!name) {
        return std::nullopt;
    }
    std::optional<PropertyList::Index> value = list_.valueForKey(list_.root(), *name);
    return value ? integerOf(list_, list_.object(*value)) : std::nullopt;
}

bool DefaultsPropertyList::setInteger(int64_t value, const std::string& key) {
    std::optional<std::u16string> name = utf16FromUTF8(key);
    if (!name) {
        return false;
    }
    // The cast keeps the bits and integerOf casts them back: -1 is stored as 2^64 - 1 and read as
    // -1 again.
    list_.setRootValue(*name, list_.addInteger(static_cast<uint64_t>(value), false));
    return true;
}

std::string DefaultsPropertyList::binary() const {
    return writeBinaryPropertyList(list_);
}

}  // namespace kelvane::inline platform
