#include "platform/foundation/PropertyList.h"

#include <bit>
#include <functional>
#include <limits>

namespace kelvane::inline platform {

namespace {

using Index = PropertyList::Index;
constexpr Index kNone = std::numeric_limits<Index>::max();

// The distinct texts of the keys of a list's dictionaries, as an open-addressed table of the
// first key object met with each text: four bytes a slot, and at least twice as many slots as
// texts, so that every look-up ends soon.
class KeyTexts {
  public:
    explicit KeyTexts(const PropertyList& list) : list_(list), slots_(16, kNone) {}

    // The first key object with the text of `key`; `key` itself when it is the first.
    Index firstWithTextOf(Index key) {
        const std::u16string_view text = list_.text(list_.object(key));
        for (std::size_t slot = slotFor(text);; slot = (slot + 1) & (slots_.size() - 1)) {
            if (slots_[slot] == kNone) {
                slots_[slot] = key;
                if (2 * ++used_ > slots_.size()) {
                    grow();
                }
                return key;
            }
            if (list_.text(list_.object(slots_[slot])) == text) {
                return slots_[slot];
            }
        }
    }

  private:
    std::size_t slotFor(std::u16string_view text) const {
        return std::hash<std::u16string_view>()(text) & (slots_.size() - 1);
    }

    void grow() {
        std::vector<Index> old(2 * slots_.size(), kNone);
        old.swap(slots_);
        for (Index key : old) {
            if (key == kNone) {
                continue;
            }
            std::size_t slot = slotFor(list_.text(list_.object(key)));
            while (slots_[slot] != kNone) {
                slot = (slot + 1) & (slots_.size() - 1);
            }
            slots_[slot] = key;
        }
    }

    const PropertyList& list_;
    std::vector<Index> slots_;
    std::size_t used_ = 0;
};

}  // namespace

void PropertyList::reserve(std::size_t objects, std::size_t texts, std::size_t datas,
                           std::size_t items) {
    // Beyond what a reader adds: room for the few objects of a writer's change (a key, its
    // value, a new root), so that the change does not copy the whole table.
    constexpr std::size_t kEditObjects = 8;
    constexpr std::size_t kEditTexts = 64;
    kinds_.reserve(kinds_.size() + objects + kEditObjects);
    values_.reserve(values_.size() + objects + kEditObjects);
    texts_.reserve(texts_.size() + texts + kEditTexts);
    datas_.reserve(datas_.size() + datas);
    items_.reserve(items_.size() + items);
}

PropertyList::Index PropertyList::add(Kind kind, bool wide, uint64_t value) {
    kinds_.push_back(static_cast<uint8_t>(static_cast<uint8_t>(kind) | (wide ? kWide : 0)));
    values_.push_back(value);
    return static_cast<Index>(kinds_.size() - 1);
}

PropertyList::Index PropertyList::addSpan(Kind kind, std::size_t first, std::size_t count) {
    return add(kind, false, static_cast<uint64_t>(first) << 32 | count);
}

PropertyList::Index PropertyList::addBoolean(bool value) {
    return add(Kind::Boolean, false, value ? 1 : 0);
}

PropertyList::Index PropertyList::addInteger(uint64_t bits, bool aboveInt64) {
    return add(Kind::Integer, aboveInt64, bits);
}

PropertyList::Index PropertyList::addReal(uint64_t bits, uint8_t size) {
    return add(Kind::Real, size != 4, bits);
}

PropertyList::Index PropertyList::addDate(uint64_t bits) {
    return add(Kind::Date, false, bits);
}

PropertyList::Index PropertyList::addData(std::string_view bytes) {
    const std::size_t first = datas_.size();
    datas_.append(bytes);
    return addSpan(Kind::Data, first, bytes.size());
}

PropertyList::Index PropertyList::addString(std::u16string_view text) {
    const std::size_t first = texts_.size();
    texts_.append(text);
    return addSpan(Kind::String, first, text.size());
}

PropertyList::Index PropertyList::addArray(std::span<const Index> items) {
    const std::size_t first = items_.size();
    items_.insert(items_.end(), items.begin(), items.end());
    return addSpan(Kind::Array, first, items.size());
}

PropertyList::Index PropertyList::addDictionary(std::span<const Index> pairs) {
    const std::size_t first = items_.size();
    items_.insert(items_.end(), pairs.begin(), pairs.end());
    return addSpan(Kind::Dictionary, first, pairs.size() / 2);
}

PropertyList::Object PropertyList::object(Index index) const {
    const auto kind = static_cast<Kind>(kinds_[index] & ~kWide);
    const bool wide = (kinds_[index] & kWide) != 0;
    const uint64_t value = values_[index];
    switch (kind) {
        case Kind::Integer:
            return {.kind = kind, .size = uint8_t(wide ? 16 : 8), .bits = value};
        case Kind::Real:
            return {.kind = kind, .size = uint8_t(wide ? 8 : 4), .bits = value};
        case Kind::Data:
        case Kind::String:
        case Kind::Array:
        case Kind::Dictionary:
            return {.kind = kind, .first = value >> 32, .count = value & 0xFFFFFFFF};
        default:
            return {.kind = kind, .bits = value};
    }
}

// The view points into texts_, so it must not be used after another addString, which may move the
// buffer.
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

// A dictionary's items are its keys and values in turn. The span is good only until the next
// addArray or addDictionary.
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
    std::span<const Index> pairs = items(object(dictionary));
    for (std::size_t pair = 0; pair < pairs.size(); pair += 2) {
        if (text(object(pairs[pair])) == key) {
            return pairs[pair + 1];
        }
    }
    return std::nullopt;
}

void PropertyList::setRootValue(std::u16string_view key, Index value) {
    const Object root = object(root_);
    // The root's pairs are its own part of the item pool, which no other container shares: the
    // value of a key it has is replaced there.
    for (std::size_t pair = 0; pair < 2 * root.count; pair += 2) {
        if (text(object(items_[root.first + pair])) == key) {
            items_[root.first + pair + 1] = value;
            return;
        }
    }
    // A new root: the old pairs, then the new one.
    const Index keyObject = addString(key);
    root_ =
        *addContainer(Kind::Dictionary, root.count + 1, [&](std::size_t i) -> std::optional<Index> {
            if (i < 2 * root.count) {
                return items_[root.first + i];
            }
            return i % 2 == 0 ? keyObject : value;
        });
}

bool PropertyList::hasDuplicateKeys() const {
    // Each key object is given the first key object with its text once, so that every dictionary
    // is checked in time linear in its own size, however many dictionaries share a long key.
    // Only a dictionary of two pairs or more can name a key twice; a list without one needs no
    // memory for the check.
    std::vector<Index> firstWithText;
    std::vector<Index> lastDictionaryWith;  // by first key object: 1 + the dictionary's index
    std::optional<KeyTexts> texts;
    for (Index index = 0; index < objectCount(); ++index) {
        const Object dictionary = object(index);
        if (dictionary.kind != Kind::Dictionary || dictionary.count < 2) {
            continue;
        }
        if (!texts) {
            firstWithText.assign(objectCount(), kNone);
            lastDictionaryWith.assign(objectCount(), 0);
            texts.emplace(*this);
        }
        std::span<const Index> pairs = items(dictionary);
        for (std::size_t pair = 0; pair < pairs.size(); pair += 2) {
            const Index key = pairs[pair];
            if (firstWithText[key] == kNone) {
                firstWithText[key] = texts->firstWithTextOf(key);
            }
            Index& last = lastDictionaryWith[firstWithText[key]];
            if (last == index + 1) {
                return true;
            }
            last = index + 1;
        }
    }
    return false;
}

}  // namespace kelvane::inline platform
