#include "sim/TweakFilter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UnicodeConversion.h"
#include "platform/foundation/XMLPropertyListReader.h"

namespace kelvane {

namespace {

// A filter names a few apps; anything larger is not one.
constexpr off_t kLargestFilter = 64 * 1024;

// The file's bytes, none when nothing is there. Opened without blocking and read only when it is
// a regular file, so a FIFO or a device in the filter's place cannot stall the app's start.
std::expected<std::optional<std::string>, std::string> readFilterFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return std::unexpected("cannot read " + path + ": " + std::strerror(errno));
    }
    struct stat status {};
    std::string bytes;
    std::string failure;
    if (::fstat(descriptor, &status) != 0) {
        failure = "cannot read " + path + ": " + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        failure = path + " is not a regular file";
    } else if (status.st_size > kLargestFilter) {
        failure = path + " is too large for a filter (over 64 KiB)";
    } else {
        bytes.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t count = ::read(descriptor, bytes.data() + done, bytes.size() - done);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                failure = "cannot read " + path +
                          (count < 0 ? ": " + std::string(std::strerror(errno)) : "");
                break;
            }
            done += static_cast<std::size_t>(count);
        }
    }
    ::close(descriptor);
    if (!failure.empty()) {
        return std::unexpected(failure);
    }
    return bytes;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the text starts as an XML property list in UTF-8 does: after blanks, an XML
// declaration, a document type or the plist element.
bool looksLikeXml(std::string_view bytes) {
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return false;
    }
    bytes.remove_prefix(first);
    return bytes.starts_with("<?xml") || bytes.starts_with("<!DOCTYPE") ||
           bytes.starts_with("<plist");
}

// The property list, read by the platform's readers, which take lists of any depth in time and
// memory linear in their size.
std::expected<PropertyList, std::string> parse(std::string_view bytes, const std::string& path) {
    std::string_view text = bytes;
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    if (text.starts_with("bplist00")) {
        std::optional<PropertyList> list = readBinaryPropertyList(text);
        if (!list) {
            return std::unexpected(path + " is not a well-formed binary property list");
        }
        return std::move(*list);
    }
    if (looksLikeXml(text)) {
        // The reader takes the byte-order mark itself.
        std::optional<PropertyList> list = readXMLPropertyList(bytes);
        if (!list) {
            return std::unexpected(path + " is not a well-formed XML property list");
        }
        return std::move(*list);
    }
    return std::unexpected(path + " is not a property list in XML (UTF-8) or binary form");
}

// The UTF-8 text of a string object; none for another kind of object, or a string that holds an
// unpaired surrogate.
std::optional<std::string> textOf(const PropertyList& list, PropertyList::Index index) {
    const PropertyList::Object& object = list.object(index);
    if (object.kind != PropertyList::Kind::String) {
        return std::nullopt;
    }
    return utf8FromUTF16(list.text(object));
}

// The strings of the array `index`, or an error naming the key.
std::expected<std::vector<std::string>, std::string> stringsOf(const PropertyList& list,
                                                               PropertyList::Index index,
                                                               const std::string& key,
                                                               const std::string& path) {
    const std::string wrong = path + ": Filter's " + key + " is not an array of strings";
    const PropertyList::Object& array = list.object(index);
    if (array.kind != PropertyList::Kind::Array) {
        return std::unexpected(wrong);
    }
    std::vector<std::string> strings;
    for (PropertyList::Index item : list.items(array)) {
        std::optional<std::string> text = textOf(list, item);
        if (!text) {
            return std::unexpected(wrong);
        }
        strings.push_back(std::move(*text));
    }
    return strings;
}

using Pairs = std::vector<std::pair<std::string, PropertyList::Index>>;

// The pairs of the dictionary `index` by key, in the order the keys first appear; a key given
// twice keeps its last value. None when a key is not text.
std::optional<Pairs> pairsOf(const PropertyList& list, PropertyList::Index index) {
    Pairs pairs;
    const std::span<const PropertyList::Index> items = list.items(list.object(index));
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        std::optional<std::string> key = textOf(list, items[i]);
        if (!key) {
            return std::nullopt;
        }
        auto same = std::find_if(pairs.begin(), pairs.end(),
                                 [&](const auto& pair) { return pair.first == *key; });
        if (same != pairs.end()) {
            same->second = items[i + 1];
        } else {
            pairs.emplace_back(std::move(*key), items[i + 1]);
        }
    }
    return pairs;
}

std::optional<PropertyList::Index> valueFor(const Pairs& pairs, std::string_view key) {
    for (const auto& [name, value] : pairs) {
        if (name == key) {
            return value;
        }
    }
    return std::nullopt;
}

bool names(const std::optional<std::vector<std::string>>& list, const std::string& name) {
    return !list || std::find(list->begin(), list->end(), name) != list->end();
}

}  // namespace

std::string TweakFilter::pathFor(const std::string& libraryPath) {
    const std::size_t slash = libraryPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = libraryPath.rfind('.');
    const std::size_t baseEnd =
        dot == std::string::npos || dot <= nameStart ? libraryPath.size() : dot;
    return libraryPath.substr(0, baseEnd) + ".plist";
}

std::expected<std::optional<TweakFilter>, std::string> TweakFilter::read(
    const std::string& filterPath) {
    auto bytes = readFilterFile(filterPath);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    if (!*bytes) {
        return std::nullopt;
    }
    auto list = parse(**bytes, filterPath);
    if (!list) {
        return std::unexpected(list.error());
    }
    const auto isDictionary = [&](PropertyList::Index index) {
        return list->object(index).kind == PropertyList::Kind::Dictionary;
    };
    const std::optional<Pairs> top =
        isDictionary(list->root()) ? pairsOf(*list, list->root()) : std::nullopt;
    const std::optional<PropertyList::Index> filter = top ? valueFor(*top, "Filter") : std::nullopt;
    if (!filter || !isDictionary(*filter)) {
        return std::unexpected(filterPath + " holds no Filter dictionary");
    }
    const std::optional<Pairs> pairs = pairsOf(*list, *filter);
    if (!pairs) {
        return std::unexpected(filterPath + ": Filter holds a key that is not text");
    }
    std::optional<std::vector<std::string>> bundles;
    std::optional<std::vector<std::string>> executables;
    for (const auto& [key, value] : *pairs) {
        if (key != "Bundles" && key != "Executables") {
            // Another kind of filter would narrow where the tweak loads; ignoring it would load
            // the tweak where its author did not mean it to run.
            return std::unexpected(
                filterPath + ": Filter's " + key +
                " is not read by this loader (only Bundles and Executables are)");
        }
        auto strings = stringsOf(*list, value, key, filterPath);
        if (!strings) {
            return std::unexpected(strings.error());
        }
        (key == "Bundles" ? bundles : executables) = std::move(*strings);
    }
    if (!bundles && !executables) {
        return std::unexpected(filterPath + ": Filter names no Bundles");
    }
    return TweakFilter(std::move(bundles), std::move(executables));
}

bool TweakFilter::matches(const std::string& bundleIdentifier,
                          const std::string& executableName) const {
    return names(bundles_, bundleIdentifier) && names(executables_, executableName);
}

}  // namespace kelvane
