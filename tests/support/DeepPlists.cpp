/*
 * Builds the same nested defaults in both property-list formats with loops, so that depth costs no
 * stack here either. The binary form relies on objects being numbered in the order they are added.
 */
#include "tests/support/DeepPlists.h"

#include "tests/support/BinaryPlistFixture.h"

namespace kelvane {

std::string deepBinaryPlist(int depth) {
    using F = BinaryPlistFixture;
    // Each level is an object of its own, so 1-byte references would run out at 256 objects.
    F file(4);
    const uint64_t limitKey = file.add(F::ascii("maxCacheLimit"));
    const uint64_t limit = file.add(F::integer(314572800));
    const uint64_t themeKey = file.add(F::ascii("theme"));
    const uint64_t theme = file.add(F::ascii("night"));
    const uint64_t deepKey = file.add(F::ascii("deep"));
    // Each array holds the next one, which is the object after it.
    const uint64_t outermost = deepKey + 1;
    // With depth 3 the outermost array is object 5 and refers to 6, 6 refers to 7, and 7 is the
    // empty array added after the loop. Adding any object in between would break the chain.
    for (int level = 0; level < depth - 1; ++level) {
        file.add(file.array({outermost + level + 1}));
    }
    file.add(file.array({}));
    return file.bytes(
        file.add(file.dictionary({limitKey, limit, themeKey, theme, deepKey, outermost})));
}

std::string deepXMLPlist(int depth) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>maxCacheLimit</key><integer>314572800</integer>\n"
        "<key>theme</key><string>night</string>\n<key>deep</key>";
    for (int level = 0; level < depth; ++level) {
        xml += "<array>";
    }
    for (int level = 0; level < depth; ++level) {
        xml += "</array>";
    }
    return xml + "\n</dict>\n</plist>\n";
}

}  // namespace kelvane
