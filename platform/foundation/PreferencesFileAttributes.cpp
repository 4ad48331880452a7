#include "platform/foundation/PreferencesFileAttributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane::inline platform {

namespace {

// The names of a file's extended attributes, each ended by a NUL, or the error number. A file
// system without attributes has none.
std::expected<std::string, int> attributeNames(int file) {
    for (;;) {
        const ssize_t size = ::flistxattr(file, nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP ? std::expected<std::string, int>("") : std::unexpected(errno);
        }
        std::string names(static_cast<std::size_t>(size), '\0');
        const ssize_t listed = ::flistxattr(file, names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            return names;
        }
        // The list grew between the two calls: ask again.
        if (errno != ERANGE) {
            return std::unexpected(errno);
        }
    }
}

// The value of one attribute, or none when the file has no such attribute (or the error number
// in `error` when it cannot be read).
std::optional<std::string> attributeValue(int file, const char* name, int& error) {
    error = 0;
    for (;;) {
        const ssize_t size = ::fgetxattr(file, name, nullptr, 0);
        if (size < 0) {
            if (errno != ENODATA && errno != ENOTSUP) {
                error = errno;
            }
            return std::nullopt;
        }
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t read = ::fgetxattr(file, name, value.data(), value.size());
        if (read >= 0) {
            value.resize(static_cast<std::size_t>(read));
            return value;
        }
        if (errno != ERANGE) {
            error = errno;
            return std::nullopt;
        }
    }
}

int keepExtendedAttributes(int replaced, int replacement) {
    std::expected<std::string, int> names = attributeNames(replaced);
    if (!names) {
        return names.error();
    }
    for (std::size_t at = 0; at < names->size();) {
        const char* name = names->c_str() + at;
        at += std::string_view(name).size() + 1;
        int error = 0;
        const std::optional<std::string> value = attributeValue(replaced, name, error);
        if (error != 0) {
            return error;
        }
        if (!value) {
            continue;  // removed meanwhile
        }
        // The system may have given the new file the same attribute already (a security label,
        // an inherited access control list).
        const std::optional<std::string> given = attributeValue(replacement, name, error);
        if (given == value) {
            continue;
        }
        if (::fsetxattr(replacement, name, value->data(), value->size(), 0) != 0) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

int keepAttributesOf(int replaced, const struct stat& status, int replacement) {
    struct stat mine {};
    if (::fstat(replacement, &mine) != 0) {
        return errno;
    }
    if ((mine.st_uid != status.st_uid || mine.st_gid != status.st_gid) &&
        ::fchown(replacement, status.st_uid, status.st_gid) != 0) {
        return errno;
    }
    // After the owner, whose change clears the set-user and set-group bits.
    if (::fchmod(replacement, status.st_mode & 07777) != 0) {
        return errno;
    }
    return keepExtendedAttributes(replaced, replacement);
}

}  // namespace kelvane::inline platform
