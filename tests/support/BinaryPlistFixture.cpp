/*
 * Encodes property-list objects to bytes one at a time and joins them into a whole file. Callers
 * encode a value, add it to get its number, and pass such numbers to the containers; the file is
 * put together last, when the place of each object is known. Numbers are not checked against the
 * objects added, so a container can refer to a later object, to itself or to none.
 */
#include "tests/support/BinaryPlistFixture.h"

#include <bit>

namespace kelvane {

namespace {

// Writes the lowest `width` bytes, highest first: 0x0102 in 2 bytes gives 01 02. Higher bytes are
// dropped without notice.
void appendBigEndian(std::string& out, uint64_t value, std::size_t width) {
    for (std::size_t i = width; i-- > 0;) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

}  // namespace

uint64_t BinaryPlistFixture::add(std::string encoded) {
    objects_.push_back(std::move(encoded));
    return objects_.size() - 1;
}

std::string BinaryPlistFixture::reference(uint64_t object) const {
    std::string out;
    appendBigEndian(out, object, referenceSize_);
    return out;
}

// The low four bits hold a count up to 14; 0xF there says that an integer object with the count
// follows. ASCII text of 13 bytes starts with 5D, one of 20 with 5F 13 and the 20 in 8 bytes.
std::string BinaryPlistFixture::marker(unsigned type, uint64_t count) {
    std::string out;
    if (count < 15) {
        out.push_back(static_cast<char>(type << 4 | count));
    } else {
        out.push_back(static_cast<char>(type << 4 | 0xF));
        out.push_back('\x13');
        appendBigEndian(out, count, 8);
    }
    return out;
}

std::string BinaryPlistFixture::ascii(std::string_view text) {
    return marker(0x5, text.size()) + std::string(text);
}

// The count is in 16-bit units, not bytes, so a surrogate pair counts as 2.
std::string BinaryPlistFixture::utf16(std::u16string_view text) {
    std::string out = marker(0x6, text.size());
    for (char16_t unit : text) {
        appendBigEndian(out, unit, 2);
    }
    return out;
}

std::string BinaryPlistFixture::integer(int64_t value) {
    std::string out = "\x13";
    appendBigEndian(out, static_cast<uint64_t>(value), 8);
    return out;
}

std::string BinaryPlistFixture::real(double value) {
    std::string out = "\x23";
    appendBigEndian(out, std::bit_cast<uint64_t>(value), 8);
    return out;
}

std::string BinaryPlistFixture::date(double secondsSince2001) {
    std::string out = "\x33";
    appendBigEndian(out, std::bit_cast<uint64_t>(secondsSince2001), 8);
    return out;
}

std::string BinaryPlistFixture::data(std::string_view bytes) {
    return marker(0x4, bytes.size()) + std::string(bytes);
}

std::string BinaryPlistFixture::array(const std::vector<uint64_t>& items) const {
    std::string out = marker(0xA, items.size());
    for (uint64_t item : items) {
        out += reference(item);
    }
    return out;
}

// All key references come before all value references: k1, v1, k2, v2 is written as k1 k2 v1 v2.
// `pairs` must have an even length, since the count is half of it.
std::string BinaryPlistFixture::dictionary(const std::vector<uint64_t>& pairs) const {
    std::string out = marker(0xD, pairs.size() / 2);
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        out += reference(pairs[i]);
    }
    for (std::size_t i = 1; i < pairs.size(); i += 2) {
        out += reference(pairs[i]);
    }
    return out;
}

std::string BinaryPlistFixture::bytes(uint64_t root) const {
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    for (const std::string& object : objects_) {
        offsets.push_back(out.size());
        out += object;
    }
    // Taken before the offsets are appended, as the trailer must point at the first of them.
    const uint64_t table = out.size();
    constexpr std::size_t kOffsetSize = 4;
    for (uint64_t offset : offsets) {
        appendBigEndian(out, offset, kOffsetSize);
    }
    // Starts the 32-byte trailer: 6 zero bytes, the 2 sizes and three 8-byte numbers. Readers find
    // it by counting back from the end, so nothing may follow it.
    out.append(6, '\0');
    out.push_back(static_cast<char>(kOffsetSize));
    out.push_back(static_cast<char>(referenceSize_));
    appendBigEndian(out, objects_.size(), 8);
    appendBigEndian(out, root, 8);
    appendBigEndian(out, table, 8);
    return out;
}

}  // namespace kelvane
