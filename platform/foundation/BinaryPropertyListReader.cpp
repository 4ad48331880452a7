#include "platform/foundation/BinaryPropertyListReader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::inline platform {

namespace {

constexpr std::string_view kHeader = "bplist00";
constexpr std::size_t kTrailerSize = 32;

using Index = PropertyList::Index;
using Kind = PropertyList::Kind;

uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The objects of one file, read one by one into a list whose indices are the file's.
class BinaryReader {
  public:
    explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<PropertyList> read() {
        if (bytes_.size() < kHeader.size() + kTrailerSize || !bytes_.starts_with(kHeader) ||
            bytes_.size() > PropertyList::kLargestPool) {
            return std::nullopt;
        }
        const std::size_t trailer = bytes_.size() - kTrailerSize;
        offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
        referenceSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
        const uint64_t count = bigEndian(bytes_, trailer + 8, 8);
        const uint64_t root = bigEndian(bytes_, trailer + 16, 8);
        const uint64_t table = bigEndian(bytes_, trailer + 24, 8);
        // Every object takes a byte at least, so a count beyond the size is a lie.
        if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8 ||
            count == 0 || count > bytes_.size() || count >= std::numeric_limits<Index>::max() ||
            root >= count || table <= kHeader.size() || table > trailer ||
            (trailer - table) / offsetSize_ < count) {
            return std::nullopt;
        }
        count_ = static_cast<Index>(count);
        objectsEnd_ = static_cast<std::size_t>(table);
        reserveRoom();
        taken_.assign(objectsEnd_, false);
        for (Index index = 0; index < count_; ++index) {
            const uint64_t offset = offsetOf(index);
            if (offset < kHeader.size() || offset >= objectsEnd_ ||
                !readObject(static_cast<std::size_t>(offset))) {
                return std::nullopt;
            }
        }
        list_.setRoot(static_cast<Index>(root));
        if (!keysAreStrings() || holdsACycle()) {
            return std::nullopt;
        }
        return std::move(list_);
    }

  private:
    uint64_t offsetOf(Index index) const {
        return bigEndian(bytes_, objectsEnd_ + index * offsetSize_, offsetSize_);
    }

    // Makes room in the list for every object of the table and what their markers say they
    // hold, so that no pool grows by copying itself. A count that the bytes cannot hold is
    // left out: reading the object fails anyway.
    void reserveRoom() {
        std::size_t texts = 0;
        std::size_t datas = 0;
        std::size_t items = 0;
        for (Index index = 0; index < count_; ++index) {
            const uint64_t offset = offsetOf(index);
            if (offset < kHeader.size() || offset >= objectsEnd_) {
                continue;
            }
            std::size_t at = static_cast<std::size_t>(offset);
            const auto marker = static_cast<unsigned char>(bytes_[at++]);
            const unsigned type = marker >> 4;
            uint64_t count = marker & 0x0F;
            if ((type != 0x4 && type != 0x5 && type != 0x6 && type != 0xA && type != 0xD) ||
                (count == 0xF && !readCount(at, count)) || count > objectsEnd_ - at) {
                continue;
            }
            const auto length = static_cast<std::size_t>(count);
            switch (type) {
                case 0x4:
                    datas += length;
                    break;
                case 0x5:
                case 0x6:
                    texts += length;
                    break;
                case 0xA:
                    items += length;
                    break;
                default:
                    items += 2 * length;
                    break;
            }
        }
        // The offsets are not yet known to name distinct objects (a crafted table may name one
        // many times), so each sum is capped at what the object area could hold.
        list_.reserve(count_, std::min(texts, objectsEnd_), std::min(datas, objectsEnd_),
                      std::min(items, objectsEnd_));
    }

    // Reads the object at `offset` as the list's next object.
    bool readObject(std::size_t offset) {
        const auto marker = static_cast<unsigned char>(bytes_[offset]);
        const unsigned type = marker >> 4;
        const unsigned info = marker & 0x0F;
        const std::size_t at = offset + 1;
        switch (type) {
            case 0x0:
                // False and true; null, fill and the undefined markers have no place here.
                if ((info != 0x8 && info != 0x9) || !take(offset, at)) {
                    return false;
                }
                list_.addBoolean(info == 0x9);
                return true;
            case 0x1:
                return readInteger(offset, info);
            case 0x2: {
                // A float or a double.
                const std::size_t width = std::size_t{1} << info;
                if ((info != 2 && info != 3) || !take(offset, at + width)) {
                    return false;
                }
                list_.addReal(bigEndian(bytes_, at, width), static_cast<uint8_t>(width));
                return true;
            }
            case 0x3:
                if (info != 3 || !take(offset, at + 8)) {
                    return false;
                }
                list_.addDate(bigEndian(bytes_, at, 8));
                return true;
            case 0x4:
            case 0x5:
            case 0x6:
            case 0xA:
            case 0xD:
                return readCounted(offset, type, info);
            default:
                return false;  // UIDs, sets and the undefined markers
        }
    }

    // Data, strings, arrays and dictionaries: a count, then that many bytes, code units or
    // references.
    bool readCounted(std::size_t offset, unsigned type, unsigned info) {
        std::size_t at = offset + 1;
        uint64_t count = info;
        if (info == 0xF && !readCount(at, count)) {
            return false;
        }
        const std::size_t unit = type == 0x6   ? 2
                                 : type == 0xA ? referenceSize_
                                 : type == 0xD ? 2 * referenceSize_
                                               : 1;
        if (count > (objectsEnd_ - at) / unit || !take(offset, at + count * unit)) {
            return false;
        }
        const auto length = static_cast<std::size_t>(count);
        switch (type) {
            case 0x4:
                list_.addData(bytes_.substr(at, length));
                return true;
            case 0x5:
                return readASCII(at, length);
            case 0x6:
                readUTF16(at, length);
                return true;
            case 0xA:
                return readArray(at, length);
            default:
                return readDictionary(at, length);
        }
    }

    // Integers of 1, 2 or 4 bytes are unsigned, of 8 bytes signed; 16 bytes hold a value beyond
    // the signed range (or a signed one written wide).
    bool readInteger(std::size_t offset, unsigned info) {
        if (info > 4) {
            return false;
        }
        const std::size_t width = std::size_t{1} << info;
        const std::size_t at = offset + 1;
        if (!take(offset, at + width)) {
            return false;
        }
        if (width <= 8) {
            list_.addInteger(bigEndian(bytes_, at, width), false);
            return true;
        }
        const uint64_t high = bigEndian(bytes_, at, 8);
        const uint64_t low = bigEndian(bytes_, at + 8, 8);
        const bool negative = (low >> 63) != 0;
        if (high == 0) {
            list_.addInteger(low, negative);
            return true;
        }
        if (high == std::numeric_limits<uint64_t>::max() && negative) {
            list_.addInteger(low, false);
            return true;
        }
        return false;  // beyond the range of 64 bits
    }

    // The count that follows a marker whose own count nibble is 0xF: an integer object of 1, 2,
    // 4 or 8 bytes, not negative. `at` moves past it.
    bool readCount(std::size_t& at, uint64_t& count) const {
        if (at >= objectsEnd_) {
            return false;
        }
        const auto marker = static_cast<unsigned char>(bytes_[at]);
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3) {
            return false;
        }
        const std::size_t width = std::size_t{1} << (marker & 0x0F);
        if (objectsEnd_ - at - 1 < width) {
            return false;
        }
        count = bigEndian(bytes_, at + 1, width);
        at += 1 + width;
        return (count >> 63) == 0;
    }

    bool readASCII(std::size_t at, std::size_t length) {
        return list_
            .addStringBy([&](std::u16string& texts) {
                for (std::size_t i = 0; i < length; ++i) {
                    const auto byte = static_cast<unsigned char>(bytes_[at + i]);
                    if (byte >= 0x80) {
                        return false;  // not ASCII: no exact text
                    }
                    texts.push_back(byte);
                }
                return true;
            })
            .has_value();
    }

    // Big-endian UTF-16 code units, kept as they are, unpaired surrogates and NULs included.
    void readUTF16(std::size_t at, std::size_t length) {
        list_.addStringBy([&](std::u16string& texts) {
            for (std::size_t i = 0; i < length; ++i) {
                texts.push_back(static_cast<char16_t>(bigEndian(bytes_, at + 2 * i, 2)));
            }
            return true;
        });
    }

    std::optional<Index> readReference(std::size_t at) const {
        const uint64_t value = bigEndian(bytes_, at, referenceSize_);
        return value < count_ ? std::optional(static_cast<Index>(value)) : std::nullopt;
    }

    bool readArray(std::size_t at, std::size_t length) {
        return list_
            .addContainer(Kind::Array, length,
                          [&](std::size_t i) { return readReference(at + i * referenceSize_); })
            .has_value();
    }

    // All keys come first, then all values; the list keeps them in pairs.
    bool readDictionary(std::size_t at, std::size_t length) {
        const std::size_t values = at + length * referenceSize_;
        return list_
            .addContainer(
                Kind::Dictionary, length,
                [&](std::size_t i) {
                    return readReference((i % 2 == 0 ? at : values) + i / 2 * referenceSize_);
                })
            .has_value();
    }

    // Claims the bytes [offset, end) for one object. Objects never overlap, so reading them all
    // touches every byte of the file once at most.
    bool take(std::size_t offset, std::size_t end) {
        if (end > objectsEnd_) {
            return false;
        }
        for (std::size_t at = offset; at < end; ++at) {
            if (taken_[at]) {
                return false;
            }
            taken_[at] = true;
        }
        return true;
    }

    bool keysAreStrings() const {
        for (Index index = 0; index < count_; ++index) {
            const PropertyList::Object object = list_.object(index);
            if (object.kind != Kind::Dictionary) {
                continue;
            }
            std::span<const Index> pairs = list_.items(object);
            for (std::size_t pair = 0; pair < pairs.size(); pair += 2) {
                if (list_.object(pairs[pair]).kind != Kind::String) {
                    return false;
                }
            }
        }
        return true;
    }

    // Whether a container holds itself, directly or further down. A file whose containers hold
    // only objects after them has no such container (as writers number their objects); any
    // other is walked depth first with a stack of its own, so that no depth can exhaust the
    // thread's stack, and a step of the walk takes eight bytes.
    bool holdsACycle() const {
        if (onlyForwardReferences()) {
            return false;
        }
        enum : uint8_t { kUnvisited, kOnPath, kDone };
        struct Step {
            Index container;
            uint32_t next;  // the item to visit next; no container holds 2^32 items
        };
        std::vector<uint8_t> state(count_, kUnvisited);
        std::vector<Step> path;
        for (Index start = 0; start < count_; ++start) {
            if (state[start] != kUnvisited) {
                continue;
            }
            state[start] = kOnPath;
            path.push_back({start, 0});
            while (!path.empty()) {
                const auto [container, next] = path.back();
                std::span<const Index> items = list_.items(list_.object(container));
                if (next == items.size()) {
                    state[container] = kDone;
                    path.pop_back();
                    continue;
                }
                path.back().next = next + 1;
                const Index item = items[next];
                if (state[item] == kOnPath) {
                    return true;
                }
                if (state[item] == kUnvisited) {
                    state[item] = kOnPath;
                    path.push_back({item, 0});
                }
            }
        }
        return false;
    }

    bool onlyForwardReferences() const {
        for (Index index = 0; index < count_; ++index) {
            for (Index item : list_.items(list_.object(index))) {
                if (item <= index) {
                    return false;
                }
            }
        }
        return true;
    }

    std::string_view bytes_;
    std::size_t offsetSize_ = 0;
    std::size_t referenceSize_ = 0;
    Index count_ = 0;
    std::size_t objectsEnd_ = 0;  // where the offset table starts
    std::vector<bool> taken_;     // by byte: part of an object already read
    PropertyList list_;
};

}  // namespace

std::optional<PropertyList> readBinaryPropertyList(std::string_view bytes) {
    return BinaryReader(bytes).read();
}

}  // namespace kelvane::inline platform
