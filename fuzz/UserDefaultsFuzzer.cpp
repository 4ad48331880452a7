// Feeds arbitrary bytes to the user-defaults file reader as the content of the defaults file.
// Reading must never crash or misbehave; a write of the limit into what was read must read back,
// and must keep the value of every other key that could be read and that XML can hold.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/DefaultsPropertyList.h"
#include "platform/foundation/NSString.h"

namespace {

// The keys in an XML property list as the reader writes it, unescaped. Read from the text, since
// the property-list library asserts on a key that holds a NUL byte when it hands keys out.
std::vector<std::string> keysIn(const std::string& xml) {
    std::vector<std::string> keys;
    for (std::size_t start = xml.find("<key>"); start != std::string::npos;
         start = xml.find("<key>", start)) {
        start += 5;
        const std::size_t end = xml.find("</key>", start);
        if (end == std::string::npos) {
            break;
        }
        std::string key;
        for (std::size_t index = start; index < end; ++index) {
            static const std::pair<std::string_view, char> kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool replaced = false;
            for (const auto& [entity, character] : kEntities) {
                if (std::string_view(xml).substr(index).starts_with(entity)) {
                    key += character;
                    index += entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) {
                key += xml[index];
            }
        }
        keys.push_back(std::move(key));
        start = end;
    }
    return keys;
}

}  // namespace
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DefaultsPropertyList stored(bytes);
    (void)stored.integerForKey("maxCacheLimit");
    std::optional<std::string> original = stored.xml();
    if (!original) {
        std::abort();  // a dictionary that was read must always be writable
    }

    constexpr int64_t kLimit = 314572800;
    DefaultsPropertyList changed(bytes);
    changed.setInteger(kLimit, "maxCacheLimit");
    std::optional<std::string> xml = changed.xml();
    if (!xml) {
        std::abort();
    }
    DefaultsPropertyList reread(*xml);
    if (reread.integerForKey("maxCacheLimit") != kLimit) {
        std::abort();  // the limit written does not read back
    }
    // XML holds only text: a string or key with a NUL byte or bytes that are not UTF-8, which a
    // binary property list can carry, cannot be written back as it was read.
    if (original->find('\0') != std::string::npos || replacingInvalidUTF8(*original) != *original) {
        return 0;
    }
    // A dictionary that names a key twice is corrupt: which value it holds depends on the reader.
    std::vector<std::string> keys = keysIn(*original);
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) {
        return 0;
    }
    for (const std::string& key : keys) {
        if (key != "maxCacheLimit" && reread.integerForKey(key) != stored.integerForKey(key)) {
            std::abort();  // a readable key changed or was lost
        }
    }
    return 0;
}
