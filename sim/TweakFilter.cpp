#include "sim/TweakFilter.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// A filter names a few apps; anything larger is not one. The bound also keeps the parser's
// nesting, and so its stack, small.
constexpr off_t kLargestFilter = 64 * 1024;

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPointer = std::unique_ptr<void, PlistFree>;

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

std::expected<PlistPointer, std::string> parse(std::string_view bytes, const std::string& path) {
    plist_t root = nullptr;
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    const auto length = static_cast<uint32_t>(bytes.size());
    if (bytes.starts_with("bplist00")) {
        plist_from_bin(bytes.data(), length, &root);
        if (root == nullptr) {
            return std::unexpected(path + " is not a well-formed binary property list");
        }
    } else if (looksLikeXml(bytes)) {
        plist_from_xml(bytes.data(), length, &root);
        if (root == nullptr) {
            return std::unexpected(path + " is not a well-formed XML property list");
        }
    } else {
        return std::unexpected(path + " is not a property list in XML (UTF-8) or binary form");
    }
    return PlistPointer(root);
}

// The strings of the array `node`, or an error naming the key.
std::expected<std::vector<std::string>, std::string> stringsOf(plist_t node, const std::string& key,
                                                               const std::string& path) {
    const std::string wrong = path + ": Filter's " + key + " is not an array of strings";
    if (plist_get_node_type(node) != PLIST_ARRAY) {
        return std::unexpected(wrong);
    }
    std::vector<std::string> strings;
    const uint32_t count = plist_array_get_size(node);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(node, i);
        if (plist_get_node_type(item) != PLIST_STRING) {
            return std::unexpected(wrong);
        }
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(item, &length);
        strings.emplace_back(text, static_cast<std::size_t>(length));
    }
    return strings;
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
    auto root = parse(**bytes, filterPath);
    if (!root) {
        return std::unexpected(root.error());
    }
    plist_t filter = plist_get_node_type(root->get()) == PLIST_DICT
                         ? plist_dict_get_item(root->get(), "Filter")
                         : nullptr;
    if (filter == nullptr || plist_get_node_type(filter) != PLIST_DICT) {
        return std::unexpected(filterPath + " holds no Filter dictionary");
    }
    std::optional<std::vector<std::string>> bundles;
    std::optional<std::vector<std::string>> executables;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(filter, &iterator);
    std::string failure;
    for (;;) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(filter, iterator, &rawKey, &value);
        if (value == nullptr) {
            std::free(rawKey);
            break;
        }
        const std::string key = rawKey != nullptr ? rawKey : "";
        std::free(rawKey);
        if (key != "Bundles" && key != "Executables") {
            // Another kind of filter would narrow where the tweak loads; ignoring it would load
            // the tweak where its author did not mean it to run.
            failure = filterPath + ": Filter's " + key +
                      " is not read by this loader (only Bundles and Executables are)";
            break;
        }
        auto strings = stringsOf(value, key, filterPath);
        if (!strings) {
            failure = strings.error();
            break;
        }
        (key == "Bundles" ? bundles : executables) = std::move(*strings);
    }
    std::free(iterator);
    if (!failure.empty()) {
        return std::unexpected(failure);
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
