/*
 * Builds an app home folder on disk: two accounts of sparse files whose names and sizes come from
 * a seeded generator, beside a few shared folders. writeDemoSandbox refuses an existing tree,
 * makes the shared part, then runs one AccountBuilder per account; makeTemporaryDemoSandbox makes
 * a fresh folder and hands it to the same function. Folders are made before the files in them,
 * because creating a file does not create its parents. The first failure ends the work and comes
 * back as a message, with what was written so far left in place.
 */
#include "sim/DemoSandbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"

namespace kelvane {

namespace {

using Result = std::expected<void, std::string>;

// Decimal units, while the default limit of 104,857,600 bytes is binary: 100 * kMB falls 4,857,600
// bytes short of it.
constexpr uint64_t kKB = 1000;
constexpr uint64_t kMB = 1000 * 1000;

// The true asks for missing parent folders as well, so one call with the deepest folder covers the
// whole path.
Result makeFolder(const std::string& path) {
    auto made = NSFileManager::defaultManager()->createDirectoryAtPath(path, true);
    if (!made) {
        return std::unexpected(made.error().localizedDescription());
    }
    return {};
}

// A sparse file of `size` bytes: its length is set, no data is written.
Result makeSparseFile(const std::string& path, uint64_t size) {
    // O_EXCL turns a name drawn twice, or a file already there, into an error; without it the
    // second file would silently take over the first and the entry count would be off.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return std::unexpected("Could not create " + path + ": " + std::strerror(errno));
    }
    const int truncated = ::ftruncate(descriptor, static_cast<off_t>(size));
    // Saved before close, which may set errno itself and so hide why the sizing failed.
    const int error = errno;
    ::close(descriptor);
    if (truncated != 0) {
        return std::unexpected("Could not size " + path + ": " + std::strerror(error));
    }
    return {};
}

// Builds one account's folder with names and sizes drawn from a fixed seed.
class AccountBuilder {
  public:
    // The seed alone fixes the sequence random_ yields, so each account needs its own to get
    // different names.
    AccountBuilder(std::string accountFolder, uint64_t seed)
        : accountFolder_(std::move(accountFolder)), random_(seed) {}

    // Every name and size is drawn from the one generator, so changing a count or adding a draw
    // shifts all the later entries, and with them the totals noted in writeDemoSandbox.
    Result build(int documents, int photos, int thumbnails, int partials, int localFiles,
                 uint64_t largestDocument) {
        const std::string media = stringByAppendingPathComponent(accountFolder_, "postbox/media");
        // Also creates the account folder, postbox and media on the way, so only postbox/db is
        // left to make before the files.
        if (Result made = makeFolder(stringByAppendingPathComponent(media, "cache")); !made) {
            return made;
        }
        if (Result made = makeFolder(stringByAppendingPathComponent(accountFolder_, "postbox/db"));
            !made) {
            return made;
        }
        std::vector<std::pair<std::string, uint64_t>> files = {
            {"postbox/db/db_sqlite", 6 * kMB},
            {"postbox/db/db_sqlite-wal", 2 * kMB},
            {"notificationsKey", 256},
        };
        // These carry most of the total: with largestDocument at 6 MB a draw averages 3.04 MB, so
        // 120 of them come to about 365 MB.
        for (int i = 0; i < documents; ++i) {
            files.emplace_back("postbox/media/telegram-cloud-document-2-" + id(),
                               between(80 * kKB, largestDocument));
        }
        for (int i = 0; i < photos; ++i) {
            files.emplace_back("postbox/media/telegram-cloud-photo-size-1-" + id() + "-y",
                               between(40 * kKB, 400 * kKB));
        }
        for (int i = 0; i < thumbnails; ++i) {
            files.emplace_back("postbox/media/telegram-cloud-document-size-4-" + id() + "-m",
                               between(4 * kKB, 60 * kKB));
        }
        for (int i = 0; i < partials; ++i) {
            // Drawn once and kept, because the partial file and its .meta must share one
            // identifier; each partial therefore counts as two media entries.
            const std::string name = "postbox/media/telegram-cloud-document-2-" + id() + "_partial";
            files.emplace_back(name, between(1 * kMB, 9 * kMB));
            files.emplace_back(name + ".meta", 64);
        }
        // A bare number without the telegram-cloud prefix is what sets these apart from the cached
        // cloud media.
        for (int i = 0; i < localFiles; ++i) {
            files.emplace_back("postbox/media/" + id(), between(200 * kKB, 3 * kMB));
        }
        for (int i = 0; i < 4; ++i) {
            files.emplace_back("postbox/media/cache/" + id() + "-tiny", between(1 * kKB, 20 * kKB));
        }
        for (const auto& [relative, size] : files) {
            const std::string path = stringByAppendingPathComponent(accountFolder_, relative);
            if (Result made = makeSparseFile(path, size); !made) {
                return made;
            }
        }
        return {};
    }

  private:
    // A media identifier as the app writes them: a positive 64-bit decimal number.
    std::string id() { return std::to_string(random_() >> 1); }
    // Both ends are included, and low must not exceed high, so largestDocument has to be at least
    // 80 kKB.
    uint64_t between(uint64_t low, uint64_t high) {
        return std::uniform_int_distribution<uint64_t>(low, high)(random_);
    }

    std::string accountFolder_;
    std::mt19937_64 random_;
};

}  // namespace

std::expected<void, std::string> writeDemoSandbox(const std::string& folder) {
    const std::string base = stringByAppendingPathComponent(folder, "Documents/telegram-data");
    if (NSFileManager::defaultManager()->fileExistsAtPath(base)) {
        return std::unexpected(base +
                               " already exists; the demo is written only into a folder "
                               "without one");
    }
    // The first of these also creates the base folder and accounts-metadata, which guard_db below
    // needs.
    for (const char* relative : {"accounts-metadata/spotlight", "accounts-shared-data"}) {
        if (Result made = makeFolder(stringByAppendingPathComponent(base, relative)); !made) {
            return made;
        }
    }
    if (Result made = makeSparseFile(
            stringByAppendingPathComponent(base, "accounts-metadata/guard_db"), 16 * kKB);
        !made) {
        return made;
    }
    // About 419 MB in 285 media entries, 16 MB of them not purgeable: over the default limit of
    // 104,857,600 bytes, and under it once purged.
    if (Result built =
            AccountBuilder(stringByAppendingPathComponent(base, "account-2847150984731820123"),
                           0x4b656c76)
                .build(120, 110, 40, 3, 8, 6 * kMB);
        !built) {
        return built;
    }
    // About 29 MB in 76 media entries: under the limit.
    return AccountBuilder(stringByAppendingPathComponent(base, "account-6915513371409458821"),
                          0x616e6521)
        .build(30, 30, 10, 1, 3, 1200 * kKB);
}

std::expected<std::string, std::string> makeTemporaryDemoSandbox() {
    const char* temporary = std::getenv("TMPDIR");
    // A home folder is absolute: the platform takes a relative one for no home at all.
    std::error_code ignored;
    std::string pattern =
        std::filesystem::absolute(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp",
                                  ignored)
            .lexically_normal()
            .string();
    // absolute gives an empty path when it fails. "/tmp" is absolute already and needs no working
    // folder, so only a relative TMPDIR gets here and temporary is not null in the message.
    if (pattern.empty()) {
        return std::unexpected(
            std::string("Could not make an absolute path of the temporary folder ") + temporary);
    }
    pattern = stringByAppendingPathComponent(pattern, "kelvane-demo-XXXXXX");
    // mkdtemp replaces the six X in place, so from here on pattern is the path of the folder it
    // made.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::unexpected("Could not make a temporary folder from " + pattern + ": " +
                               std::strerror(errno));
    }
    if (auto written = writeDemoSandbox(pattern); !written) {
        return std::unexpected(written.error());
    }
    return pattern;
}

}  // namespace kelvane
