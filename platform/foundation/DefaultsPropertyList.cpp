#include "platform/foundation/DefaultsPropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The range of doubles that convert to int64_t: [-2^63, 2^63).
constexpr double kLowestInteger = -9223372036854775808.0;
constexpr double kBeyondHighestInteger = 9223372036854775808.0;

std::optional<int64_t> integerOf(plist_t item) {
    switch (plist_get_node_type(item)) {
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(item, &value);
            return static_cast<int64_t>(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(item, &value);
            // A NaN, an infinity or a number beyond the range has no integer value.
            if (!(value >= kLowestInteger && value < kBeyondHighestInteger)) {
                return std::nullopt;
            }
            return static_cast<int64_t>(value);
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(item, &value);
            return value != 0 ? 1 : 0;
        }
        case PLIST_STRING: {
            // Read in place: copying it out asserts (and aborts) on a string that holds a NUL
            // byte, which a binary property list can carry.
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(item, &length);
            return text != nullptr ? std::strtoll(std::string(text, length).c_str(), nullptr, 10)
                                   : 0;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

DefaultsPropertyList::DefaultsPropertyList(std::string_view bytes) {
    plist_t root = nullptr;
    if (!bytes.empty() && bytes.size() <= UINT32_MAX) {
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    }
    if (root != nullptr && plist_get_node_type(root) != PLIST_DICT) {
        plist_free(root);
        root = nullptr;
    }
    dictionary_ = root != nullptr ? root : plist_new_dict();
}

DefaultsPropertyList::~DefaultsPropertyList() {
    plist_free(dictionary_);
}

std::optional<int64_t> DefaultsPropertyList::integerForKey(const std::string& key) const {
    plist_t item = plist_dict_get_item(dictionary_, key.c_str());
    return item != nullptr ? integerOf(item) : std::nullopt;
}

void DefaultsPropertyList::setInteger(int64_t value, const std::string& key) {
    // A corrupt file may name the key more than once; a reader of the written file may take any
    // of them, so none but the new one is left.
    while (plist_dict_get_item(dictionary_, key.c_str()) != nullptr) {
        plist_dict_remove_item(dictionary_, key.c_str());
    }
    plist_dict_set_item(dictionary_, key.c_str(), plist_new_uint(static_cast<uint64_t>(value)));
}

std::optional<std::string> DefaultsPropertyList::xml() const {
    char* text = nullptr;
    uint32_t length = 0;
    plist_to_xml(dictionary_, &text, &length);
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string result(text, length);
    plist_to_xml_free(text);
    return result;
}
