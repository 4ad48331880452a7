// Feeds arbitrary bytes to the user-defaults reader as the content of the defaults file: binary
// and XML property lists, in any encoding, with NULs and bytes that are not UTF-8, up to a few
// MB. Reading must never crash and stays linear in the input. What it reads must be written as a
// well-formed binary file that reads back as the same tree; a write of the limit must read back
// with the new limit and every other key's whole tree unchanged.
//
// Deep files cannot grow out of small mutations, so they are made here: a custom mutator repeats
// slices of an input (turning one "<array>" into thousands), turns what reads as XML into the
// binary form (so that structures found in XML are tried in binary), and files nested 100,000
// arrays deep (binary) and 50,000 (XML) are checked once at start-up.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/BinaryPropertyListWriter.h"
#include "platform/foundation/DefaultsPropertyList.h"
#include "platform/foundation/XMLPropertyListReader.h"
#include "tests/support/DeepPlists.h"
#include "tests/support/PropertyListTree.h"

namespace kelvane {

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr int64_t kLimit = 314572800;
constexpr std::u16string_view kLimitKey = u"maxCacheLimit";

void check(std::string_view bytes) {
    std::optional<DefaultsPropertyList> stored = DefaultsPropertyList::read(bytes);
    if (!stored) {
        return;
    }
    (void)stored->integerForKey("maxCacheLimit");
    const PropertyList& original = stored->propertyList();

    // What was read is written as a well-formed file that holds the same tree.
    std::optional<DefaultsPropertyList> same = DefaultsPropertyList::read(stored->binary());
    if (!same ||
        !sameTree(original, original.root(), same->propertyList(), same->propertyList().root())) {
        std::abort();
    }

    // A write of the limit keeps every other key, and adds nothing but the limit.
    DefaultsPropertyList changed = *stored;
    if (!changed.setInteger(kLimit, "maxCacheLimit")) {
        std::abort();
    }
    std::optional<DefaultsPropertyList> written = DefaultsPropertyList::read(changed.binary());
    if (!written || written->integerForKey("maxCacheLimit") != kLimit) {
        std::abort();
    }
    const PropertyList& after = written->propertyList();
    std::span<const PropertyList::Index> pairs = original.items(original.object(original.root()));
    bool hadLimit = false;
    for (std::size_t pair = 0; pair < pairs.size(); pair += 2) {
        const std::u16string_view key = original.text(original.object(pairs[pair]));
        if (key == kLimitKey) {
            hadLimit = true;
            continue;
        }
        std::optional<PropertyList::Index> kept = after.valueForKey(after.root(), key);
        if (!kept || !sameTree(original, pairs[pair + 1], after, *kept)) {
            std::abort();  // a key was lost or its value changed
        }
    }
    if (after.object(after.root()).count != pairs.size() / 2 + (hadLimit ? 0 : 1)) {
        std::abort();
    }
}

// Repeats two slices of the input, the second after the first, the same number of times: an
// opening and a closing tag become a deep nest.
size_t nestSlices(uint8_t* data, size_t size, size_t maxSize, std::minstd_rand& random) {
    if (size < 2) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    size_t cuts[4];
    for (size_t& cut : cuts) {
        cut = random() % (size + 1);
    }
    std::sort(cuts, cuts + 4);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view first = input.substr(cuts[0], cuts[1] - cuts[0]);
    const std::string_view second = input.substr(cuts[2], cuts[3] - cuts[2]);
    const size_t grows = first.size() + second.size();
    if (grows == 0) {
        return size;
    }
    // Mostly a few dozen times, which keeps the fuzzer fast; now and then up to the largest
    // input, for depths no stack could take and for the wide offsets and counts of big files.
    const size_t most = std::min<size_t>((maxSize - size) / grows, random() % 4 == 0 ? 100000 : 64);
    const size_t times = most == 0 ? 0 : 1 + random() % most;
    std::string nested(input.substr(0, cuts[0]));
    for (size_t i = 0; i <= times; ++i) {
        nested += first;
    }
    nested += input.substr(cuts[1], cuts[2] - cuts[1]);
    for (size_t i = 0; i <= times; ++i) {
        nested += second;
    }
    nested += input.substr(cuts[3]);
    std::memcpy(data, nested.data(), nested.size());
    return nested.size();
}

// The binary form of what reads as XML, when it fits.
size_t toBinary(uint8_t* data, size_t size, size_t maxSize) {
    std::optional<PropertyList> list =
        readXMLPropertyList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!list) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    const std::string binary = writeBinaryPropertyList(*list);
    if (binary.size() > maxSize) {
        return size;
    }
    std::memcpy(data, binary.data(), binary.size());
    return binary.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    check(deepBinaryPlist(100000));
    check(deepXMLPlist(50000));
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    std::minstd_rand random(seed);
    switch (random() % 16) {
        case 0:
            return nestSlices(data, size, maxSize, random);
        case 1:
            return toBinary(data, size, maxSize);
        default:
            return LLVMFuzzerMutate(data, size, maxSize);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

}  // namespace kelvane
