#include "platform/foundation/PropertyList.h"

#include <limits>
#include <unordered_map>

namespace kelvane::inline platform {

PropertyList::Index PropertyList::add(const Object& object) {
    objects_.push_back(object);
    return static_cast<Index>(objects_.size() - 1);
}

PropertyList::Index PropertyList::addBoolean(bool value) {
    return add({.kind = Kind::Boolean, .bits = value ? 1u : 0u});
}

PropertyList::Index PropertyList::addInteger(uint64_t bits, bool aboveInt64) {
    return add({.kind = Kind::Integer, .size = uint8_t(aboveInt64 ? 16 : 8), .bits = bits});
}

PropertyList::Index PropertyList::addReal(uint64_t bits, uint8_t size) {
    return add({.kind = Kind::Real, .size = size, .bits = bits});
}

PropertyList::Index PropertyList::addDate(uint64_t bits) {
    return add({.kind = Kind::Date, .bits = bits});
}

PropertyList::Index PropertyList::addData(std::string_view bytes) {
    const std::size_t first = datas_.size();
    datas_.append(bytes);
    return add({.kind = Kind::Data, .first = first, .count = bytes.size()});
}

PropertyList::Index PropertyList::addString(std::u16string_view text) {
    const std::size_t first = texts_.size();
    texts_.append(text);
    return add({.kind = Kind::String, .first = first, .count = text.size()});
}

PropertyList::Index PropertyList::addArray(std::span<const Index> items) {
    const std::size_t first = items_.size();
    items_.insert(items_.end(), items.begin(), items.end());
    return add({.kind = Kind::Array, .first = first, .count = items.size()});
}

PropertyList::Index PropertyList::addDictionary(std::span<const Index> pairs) {
    const std::size_t first = items_.size();
    items_.insert(items_.end(), pairs.begin(), pairs.end());
    return add({.kind = Kind::Dictionary, .first = first, .count = pairs.size() / 2});
}

std::u16string_view PropertyList::text(const Object& string) const {
    if (string.kind != Kind::String) {
        return {};
    }
    return std::u16string_view(texts_).substr(string.first, string.count);
}

std::string_view PropertyList::bytes(const Object& data) const {
    if (data.kind != Kind::Data) {
        return {};
    }
    return std::string_view(datas_).substr(data.first, data.count);
}

std::span<const PropertyList::Index> PropertyList::items(const Object& container) const {
    if (container.kind != Kind::Array && container.kind != Kind::Dictionary) {
        return {};
    }
    const std::size_t count =
        container.kind == Kind::Dictionary ? 2 * container.count : container.count;
    return std::span<const Index>(items_).subspan(container.first, count);
}

std::optional<PropertyList::Index> PropertyList::valueForKey(Index dictionary,
                                                             std::u16string_view key) const {
    std::span<const Index> pairs = items(objects_[dictionary]);
    for (std::size_t pair = 0; pair < pairs.size(); pair += 2) {
        if (text(objects_[pairs[pair]]) == key) {
            return pairs[pair + 1];
        }
    }
    return std::nullopt;
}

void PropertyList::setRootValue(std::u16string_view key, Index value) {
    std::vector<Index> pairs;
    bool replaced = false;
    std::span<const Index> old = items(objects_[root_]);
    pairs.reserve(old.size() + 2);
    for (std::size_t pair = 0; pair < old.size(); pair += 2) {
        pairs.push_back(old[pair]);
        if (!replaced && text(objects_[old[pair]]) == key) {
            pairs.push_back(value);
            replaced = true;
        } else {
            pairs.push_back(old[pair + 1]);
        }
    }
    if (!replaced) {
        pairs.push_back(addString(key));
        pairs.push_back(value);
    }
    root_ = addDictionary(pairs);
}

bool PropertyList::hasDuplicateKeys() const {
    // Each key object gets the number of its text, once, so that every dictionary is checked in
    // time linear in its own size, however many dictionaries share a long key.
    constexpr uint32_t kUnnumbered = std::numeric_limits<uint32_t>::max();
    std::unordered_map<std::u16string_view, uint32_t> numberOfText;
    std::vector<uint32_t> keyNumber(objects_.size(), kUnnumbered);
    std::vector<std::size_t> lastDictionaryWith;  // by key number: 1 + the dictionary's index
    for (std::size_t index = 0; index < objects_.size(); ++index) {
        if (objects_[index].kind != Kind::Dictionary) {
            continue;
        }
        std::span<const Index> pairs = items(objects_[index]);
        for (std::size_t pair = 0; pair < pairs.size(); pair += 2) {
            const Index key = pairs[pair];
            if (keyNumber[key] == kUnnumbered) {
                auto [entry, added] = numberOfText.try_emplace(
                    text(objects_[key]), static_cast<uint32_t>(numberOfText.size()));
                keyNumber[key] = entry->second;
                if (added) {
                    lastDictionaryWith.push_back(0);
                }
            }
            std::size_t& last = lastDictionaryWith[keyNumber[key]];
            if (last == index + 1) {
                return true;
            }
            last = index + 1;
        }
    }
    return false;
}

}  // namespace kelvane::inline platform
