#include "platform/foundation/BinaryPropertyListWriter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace kelvane::inline platform {

namespace {

using Index = PropertyList::Index;
using Kind = PropertyList::Kind;

// Bytes above `width` are dropped without notice, so the caller must pick a width that holds the
// value. With width 2, 0x1234 gives 12 then 34.
void appendBigEndian(std::string& out, uint64_t value, std::size_t width) {
    for (std::size_t i = width; i-- > 0;) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

// The width, of 1, 2, 4 or 8 bytes, that holds every value up to `largest`.
std::size_t widthFor(uint64_t largest) {
    return largest <= UINT8_MAX ? 1 : largest <= UINT16_MAX ? 2 : largest <= UINT32_MAX ? 4 : 8;
}

// A non-negative integer object: of the smallest of 1, 2, 4 and 8 bytes that holds it (1, 2 and
// 4 bytes are read unsigned, 8 bytes signed), or of 16 bytes above INT64_MAX.
void appendUnsigned(std::string& out, uint64_t value) {
    // Eight bytes with the top bit set would be read back as a negative number. The zero upper
    // half of the wide form marks the value as positive.
    if (value > uint64_t{INT64_MAX}) {
        out.push_back('\x14');
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, value, 8);
        return;
    }
    const std::size_t width = widthFor(value);
    // The marker's low nibble is the power of two of the width: 1, 2, 4, 8 give 0 to 3. So 300
    // becomes 11 01 2C.
    out.push_back(static_cast<char>(0x10 | std::countr_zero(width)));
    appendBigEndian(out, value, width);
}

// A marker with its count: in the marker's low nibble below 15, else as an integer after it.
void appendMarker(std::string& out, unsigned type, uint64_t count) {
    // 15 itself cannot go in the nibble, because 0xF there announces a separate count. A string of
    // 15 ASCII units starts 5F 10 0F.
    if (count < 15) {
        out.push_back(static_cast<char>(type << 4 | count));
        return;
    }
    out.push_back(static_cast<char>(type << 4 | 0x0F));
    appendUnsigned(out, count);
}

// Good for one write() only, as the numbering appends to order_ without clearing it. The list is
// held by reference and must outlive the writer.
class BinaryWriter {
  public:
    explicit BinaryWriter(const PropertyList& list) : list_(list) {}

    std::string write() {
        numberReachableObjects();
        // Sized by the highest number, not the count: 256 objects still fit one-byte references,
        // 257 need two. The root is always in order_, so the subtraction cannot wrap.
        referenceSize_ = widthFor(order_.size() - 1);
        std::string out = "bplist00";
        std::vector<uint64_t> offsets;
        offsets.reserve(order_.size());
        for (Index index : order_) {
            offsets.push_back(out.size());
            appendObject(out, list_.object(index));
        }
        const uint64_t table = out.size();
        // Offsets only grow, so the last one is the largest and sets the width for all.
        const std::size_t offsetSize = widthFor(offsets.back());
        for (uint64_t offset : offsets) {
            appendBigEndian(out, offset, offsetSize);
        }
        // The trailer must be exactly 32 bytes, 6 + 1 + 1 + 8 + 8 + 8, because the reader locates
        // its fields by counting back from the end.
        out.append(6, '\0');  // unused, and the sort version
        out.push_back(static_cast<char>(offsetSize));
        out.push_back(static_cast<char>(referenceSize_));
        appendBigEndian(out, order_.size(), 8);
        appendBigEndian(out, 0, 8);  // the root is the first object
        appendBigEndian(out, table, 8);
        return out;
    }

  private:
    static constexpr Index kUnnumbered = std::numeric_limits<Index>::max();

    // Gives each object the root reaches its number in the file, in breadth-first order.
    void numberReachableObjects() {
        number_.assign(list_.objectCount(), kUnnumbered);
        number_[list_.root()] = 0;
        order_.push_back(list_.root());
        // order_ is both the result and the queue, and it grows during the loop, hence the index
        // instead of an iterator. An object gets its number when it is queued, so one held by
        // several containers is queued once.
        for (std::size_t next = 0; next < order_.size(); ++next) {
            for (Index item : list_.items(list_.object(order_[next]))) {
                if (number_[item] == kUnnumbered) {
                    number_[item] = static_cast<Index>(order_.size());
                    order_.push_back(item);
                }
            }
        }
    }

    void appendObject(std::string& out, const PropertyList::Object& object) {
        switch (object.kind) {
            case Kind::Boolean:
                out.push_back(object.bits != 0 ? '\x09' : '\x08');
                break;
            case Kind::Integer:
                // The same 64 bits can mean -1 or 2^64 - 1, and the object's size tells which.
                // Size 8 with the top bit set is negative and takes the eight-byte signed form;
                // everything else goes out as unsigned.
                if (object.size == 8 && static_cast<int64_t>(object.bits) < 0) {
                    out.push_back('\x13');
                    appendBigEndian(out, object.bits, 8);
                } else {
                    appendUnsigned(out, object.bits);
                }
                break;
            case Kind::Real:
                out.push_back(object.size == 4 ? '\x22' : '\x23');
                appendBigEndian(out, object.bits, object.size == 4 ? 4 : 8);
                break;
            case Kind::Date:
                out.push_back('\x33');
                appendBigEndian(out, object.bits, 8);
                break;
            case Kind::Data:
                appendMarker(out, 0x4, object.count);
                out.append(list_.bytes(object));
                break;
            case Kind::String:
                appendString(out, list_.text(object));
                break;
            case Kind::Array:
                appendMarker(out, 0xA, object.count);
                for (Index item : list_.items(object)) {
                    appendBigEndian(out, number_[item], referenceSize_);
                }
                break;
            case Kind::Dictionary: {
                appendMarker(out, 0xD, object.count);
                std::span<const Index> pairs = list_.items(object);
                // Pairs lie in the list as key, value, key, value, but the format wants all keys
                // before all values, hence two passes over the same span.
                for (std::size_t pair = 0; pair < pairs.size(); pair += 2) {
                    appendBigEndian(out, number_[pairs[pair]], referenceSize_);
                }
                for (std::size_t pair = 1; pair < pairs.size(); pair += 2) {
                    appendBigEndian(out, number_[pairs[pair]], referenceSize_);
                }
                break;
            }
        }
    }

    // ASCII when every code unit is, else big-endian UTF-16.
    static void appendString(std::string& out, std::u16string_view text) {
        // One unit of 0x80 or more turns the whole string into UTF-16. The count is in code units
        // either way, not bytes: a lone U+00E9 becomes 61 00 E9. Empty text counts as ASCII and is
        // the single byte 50.
        if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; })) {
            appendMarker(out, 0x5, text.size());
            for (char16_t unit : text) {
                out.push_back(static_cast<char>(unit));
            }
        } else {
            appendMarker(out, 0x6, text.size());
            for (char16_t unit : text) {
                appendBigEndian(out, unit, 2);
            }
        }
    }

    const PropertyList& list_;
    std::vector<Index> number_;  // by index in the list: the number in the file
    std::vector<Index> order_;   // by number in the file: the index in the list
    std::size_t referenceSize_ = 1;
};

}  // namespace

std::string writeBinaryPropertyList(const PropertyList& list) {
    return BinaryWriter(list).write();
}

}  // namespace kelvane::inline platform
