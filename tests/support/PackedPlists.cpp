#include "tests/support/PackedPlists.h"

#include <cstdint>
#include <vector>

namespace kelvane {

namespace {

void appendBigEndian(std::string& out, uint64_t value, std::size_t width) {
    for (std::size_t i = width; i-- > 0;) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

// The offset table of `offsets`, of `width` bytes each, and the trailer: the root is object 0.
std::string finished(std::string objects, const std::vector<uint64_t>& offsets, std::size_t width,
                     std::size_t referenceSize) {
    const uint64_t table = objects.size();
    for (uint64_t offset : offsets) {
        appendBigEndian(objects, offset, width);
    }
    objects.append(6, '\0');
    objects.push_back(static_cast<char>(width));
    objects.push_back(static_cast<char>(referenceSize));
    appendBigEndian(objects, offsets.size(), 8);
    appendBigEndian(objects, 0, 8);
    appendBigEndian(objects, table, 8);
    return objects;
}

}  // namespace

std::string packedBinaryPlist(std::size_t bytes) {
    // One byte for the object and its offset: of three bytes below 16 MiB, else of four.
    const std::size_t width = bytes < (std::size_t{1} << 24) ? 3 : 4;
    const std::size_t objects = bytes / (1 + width);
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    offsets.reserve(objects + 1);
    offsets.push_back(out.size());
    out.push_back('\xD0');  // the root: an empty dictionary
    for (std::size_t i = 0; i < objects; ++i) {
        offsets.push_back(out.size());
        out.push_back('\x09');  // true
    }
    return finished(std::move(out), offsets, width, 1);
}

std::string packedXMLPlist(std::size_t bytes) {
    std::string out = "<plist><dict><key>packed</key><array>";
    const std::string end = "</array></dict></plist>";
    while (out.size() + 7 + end.size() <= bytes) {
        out += "<true/>";
    }
    return out + end;
}

std::string manyKeysBinaryPlist(std::size_t bytes) {
    // Each key: a string of four ASCII characters (five bytes), its offset and the
    // dictionary's two references, of four bytes each.
    const std::size_t keys = bytes / 17;
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    offsets.reserve(keys + 2);
    offsets.push_back(out.size());
    out.push_back('\xDF');  // the root: a dictionary whose count follows
    out.push_back('\x12');
    appendBigEndian(out, keys, 4);
    for (std::size_t key = 0; key < keys; ++key) {
        appendBigEndian(out, 2 + key, 4);
    }
    for (std::size_t key = 0; key < keys; ++key) {
        appendBigEndian(out, 1, 4);  // every key holds the same true
    }
    offsets.push_back(out.size());
    out.push_back('\x09');
    for (std::size_t key = 0; key < keys; ++key) {
        offsets.push_back(out.size());
        out.push_back('\x54');
        for (std::size_t digit = 0, rest = key; digit < 4; ++digit, rest /= 94) {
            out.push_back(static_cast<char>('!' + rest % 94));
        }
    }
    return finished(std::move(out), offsets, 4, 4);
}

std::string manyKeysXMLPlist(std::size_t bytes) {
    std::string out = "<plist><dict>";
    const std::string end = "</dict></plist>";
    for (std::size_t key = 0;; ++key) {
        const std::string pair = "<key>" + std::to_string(key) + "</key><true/>";
        if (out.size() + pair.size() + end.size() > bytes) {
            break;
        }
        out += pair;
    }
    return out + end;
}

}  // namespace kelvane
