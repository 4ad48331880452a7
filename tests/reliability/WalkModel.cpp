#include "tests/reliability/WalkModel.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvane {

namespace {

// The data folder's places under the home folder, in the order they are tried. The host has no
// application groups, so when none of them exists there is no container either.
constexpr const char* kCandidates[] = {
    "Documents/telegram-data", "Documents/AppGroup/telegram-data",
    "Documents/appgroup/telegram-data", "Documents/appGroup/telegram-data"};
constexpr std::string_view kAccountPrefix = "account-";
constexpr std::string_view kPurgeablePrefixes[] = {
    "telegram-cloud-document", "telegram-cloud-document-size", "telegram-cloud-photo-size"};
// No preferences file, so the limit is the default.
constexpr uint64_t kDefaultCacheLimit = 104857600;

bool isPurgeable(std::string_view name) {
    for (std::string_view prefix : kPurgeablePrefixes) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// Where the library deliberately differs from a walk by path; the one place the model departs
// from plain calls by path. In a tree that holds still while it is walked, only the first rule
// shows:
// - The library never hands the system an entry's path: it reaches each folder relative to the
//   one above and its entries by name, so an entry whose path is longer than the system takes
//   (PATH_MAX) is measured and removed like any other, where a call by path fails with
//   ENAMETOOLONG. The model forms the same paths; a longer one it hands over in steps, changing
//   the working folder along the path's leading folders (still by path), so that it meets what
//   the library meets.
// - Links met once a folder has been reached are not followed into, and a folder swapped for a
//   link meanwhile is never followed: with nothing renamed during the walk, lstat and a removal
//   by path (which removes a link and never follows it) see the same.
// - FIFOs and sockets are never opened: lstat, access and opendir (which asks for a folder) do
//   not open one either.
int atPath(const std::string& path, const std::function<int(const char*)>& call) {
    if (path.size() < PATH_MAX) {
        return call(path.c_str());
    }
    std::string rest = path;
    int result = 0;
    while (result == 0 && rest.size() >= PATH_MAX) {
        const std::size_t cut = rest.rfind('/', PATH_MAX - 1);
        if (cut == std::string::npos || cut == 0) {
            errno = ENAMETOOLONG;
            result = -1;
            break;
        }
        result = ::chdir(rest.substr(0, cut).c_str());
        rest.erase(0, cut + 1);
    }
    if (result == 0) {
        result = call(rest.c_str());
    }
    const int error = errno;
    (void)::chdir("/");
    errno = error;
    return result;
}

bool exists(const std::string& path) {
    return atPath(path, [](const char* p) { return ::access(p, F_OK); }) == 0;
}

struct Listing {
    std::vector<std::string> names;
    int error = 0;
};

Listing list(const std::string& path) {
    Listing listing;
    const int result = atPath(path, [&listing](const char* p) {
        DIR* folder = ::opendir(p);
        if (folder == nullptr) {
            return -1;
        }
        errno = 0;
        while (const dirent* entry = ::readdir(folder)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                listing.names.emplace_back(name);
            }
        }
        const int error = errno;
        ::closedir(folder);
        errno = error;
        return error == 0 ? 0 : -1;
    });
    if (result != 0) {
        listing.error = errno;
        listing.names.clear();
    }
    return listing;
}

// The item's own size, a link not followed; or the error.
struct Attributes {
    uint64_t size = 0;
    int error = 0;
};

Attributes attributesOf(const std::string& path) {
    struct stat status;
    if (atPath(path, [&status](const char* p) { return ::lstat(p, &status); }) != 0) {
        return {.error = errno};
    }
    return {.size = static_cast<uint64_t>(status.st_size)};
}

// Removes the item, a folder with everything in it; a link is removed, never followed. Goes on
// past what cannot be removed, and gives every error met (none: removed).
std::vector<int> removeItem(const std::string& path) {
    struct stat status;
    if (atPath(path, [&status](const char* p) { return ::lstat(p, &status); }) != 0) {
        return {errno};
    }
    if (!S_ISDIR(status.st_mode)) {
        if (atPath(path, ::unlink) != 0) {
            return {errno};
        }
        return {};
    }
    const Listing listing = list(path);
    std::vector<int> errors;
    if (listing.error != 0) {
        errors.push_back(listing.error);
    }
    for (const std::string& name : listing.names) {
        for (int error : removeItem(path + "/" + name)) {
            errors.push_back(error);
        }
    }
    // A folder that could not be listed still goes when it is empty; one whose own removal is
    // refused (its folder cannot be written, it is immutable) fails for that reason too.
    if (atPath(path, ::rmdir) == 0) {
        return {};
    }
    if (errors.empty() || (errno != ENOTEMPTY && errno != EEXIST)) {
        errors.push_back(errno);
    }
    return errors;
}

class Walk {
  public:
    Walk(WalkOperation operation, std::string home)
        : operation_(operation), home_(std::move(home)) {}

    Prediction run() {
        std::optional<std::string> base;
        for (const char* candidate : kCandidates) {
            if (exists(home_ + "/" + candidate)) {
                base = home_ + "/" + candidate;
                break;
            }
        }
        if (!base) {
            log("AppGroup does not exist.");
            failure("[ERROR] Failed to read base path: ", {});
            finish("Failed!");
            return prediction_;
        }
        const Listing listing = list(*base);
        if (listing.error != 0) {
            failure("[ERROR] Failed to read base path: ", {listing.error});
            finish("Failed!");
            return prediction_;
        }
        std::vector<std::string> accounts;
        for (const std::string& name : listing.names) {
            if (name.starts_with(kAccountPrefix)) {
                accounts.push_back(*base + "/" + name);
            }
        }
        for (const std::string& account : accounts) {
            if (visitAccount(account)) {
                return prediction_;
            }
        }
        finish("0 MB");
        return prediction_;
    }

  private:
    // Gives true when the walk ends with this account.
    bool visitAccount(const std::string& account) {
        const std::string postbox = account + "/postbox";
        if (!exists(postbox)) {
            log("Skipping: " + postbox + " (Not Found)");
            return false;
        }
        const std::string media = postbox + "/media";
        if (!exists(media)) {
            log("Skipping: " + media + " (Not Found)");
            return false;
        }
        const Listing listing = list(media);
        if (listing.error != 0) {
            failure("Failed to read media folder: ", {listing.error});
            return false;
        }
        switch (operation_) {
            case WalkOperation::AutomaticPurge:
                purgeIfOverTheLimit(media, listing.names);
                return false;
            case WalkOperation::ManualPurge:
                purgeAndLog(media, listing.names);
                return false;
            case WalkOperation::SizeReport:
                measure(media, listing.names);
                return true;
        }
        return true;
    }

    void purgeIfOverTheLimit(const std::string& media, const std::vector<std::string>& names) {
        uint64_t total = 0;
        std::vector<std::string> purgeList;
        for (const std::string& name : names) {
            const Attributes attributes = attributesOf(media + "/" + name);
            if (attributes.error != 0) {
                continue;
            }
            total += attributes.size;
            if (isPurgeable(name)) {
                purgeList.push_back(media + "/" + name);
            }
        }
        if (total < kDefaultCacheLimit) {
            return;
        }
        for (const std::string& path : purgeList) {
            if (!removeItem(path).empty()) {
                prediction_.failedRemovals.push_back(path);
            }
        }
    }

    void purgeAndLog(const std::string& media, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            if (!isPurgeable(name)) {
                continue;
            }
            const std::string path = media + "/" + name;
            const std::vector<int> errors = removeItem(path);
            if (errors.empty()) {
                log("Deleted: " + path);
            } else {
                failure("Failed to delete " + path + ": ", errors);
                prediction_.failedRemovals.push_back(path);
            }
        }
    }

    void measure(const std::string& media, const std::vector<std::string>& names) {
        uint64_t total = 0;
        for (const std::string& name : names) {
            const Attributes attributes = attributesOf(media + "/" + name);
            if (attributes.error != 0) {
                failure("Failed to get file attributes: ", {attributes.error});
            } else {
                total += attributes.size;
            }
        }
        prediction_.mediaTotal = total;
    }

    // Only the manual purge and the size report write to the log.
    void log(std::string message) {
        if (operation_ != WalkOperation::AutomaticPurge) {
            prediction_.lines.push_back(
                {.text = std::move(message), .failure = false, .errors = {}});
        }
    }
    void failure(std::string message, std::vector<int> errors) {
        if (operation_ != WalkOperation::AutomaticPurge) {
            prediction_.lines.push_back(
                {.text = std::move(message), .failure = true, .errors = std::move(errors)});
        }
    }
    void finish(const char* fixedSize) {
        if (operation_ == WalkOperation::SizeReport) {
            prediction_.fixedSize = fixedSize;
        }
    }

    WalkOperation operation_;
    std::string home_;
    Prediction prediction_;
};

}  // namespace

Prediction runWalkModel(WalkOperation operation, const std::string& home) {
    return Walk(operation, home).run();
}

}  // namespace kelvane
