/*
 * Derives each entry's name and size from its index by arithmetic, so the counts and byte totals
 * need no look at the disk. The index picks a kind, which sets the form of the name and the range
 * of the size, while mixed values supply the digits and the bytes. Only fill touches the file
 * system: it walks the same indexes and creates what is absent. An object holds just the home path
 * and the count, so one fixture can be purged and filled repeatedly.
 */
#include "bench/MediaFixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kelvane {

namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;

// A well-mixed 64-bit value per index (splitmix64), for ids and sizes.
uint64_t mix(uint64_t value) {
    // Unsigned overflow wraps here, as the mixing needs. Each step can be undone, so different
    // indexes give different results.
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// The kinds of entry, in the order they repeat; even kinds are purgeable.
enum class Kind {
    CloudDocument,
    LocalFile,
    CloudPhotoSize,
    PartialDownload,
    CloudDocumentSize,
    PartialMetadata,
    CloudThumbnail,
    LocalVideo
};
// Must match the number of enumerators, since kindOf casts the remainder straight to a Kind. Being
// even, it also keeps parity: index 10 gives 2, CloudPhotoSize, and both are even.
constexpr std::size_t kKinds = 8;

Kind kindOf(std::size_t index) {
    return static_cast<Kind>(index % kKinds);
}

}  // namespace

MediaFixture::MediaFixture(std::string home, std::size_t count)
    : home_(std::move(home)), count_(count) {}

std::string MediaFixture::basePath() const {
    return home_ + "/Documents/telegram-data";
}

std::string MediaFixture::mediaFolder() const {
    return basePath() + "/account-8219073614523889167/postbox/media";
}

std::string MediaFixture::entryName(std::size_t index) {
    const uint64_t id = mix(index) >> 1;  // a positive 63-bit media id
    const std::string digits = std::to_string(id);
    // Moves on once per round of kinds: indexes 0 to 7 give 1, 8 to 15 give 2, and 40 starts again
    // at 1.
    const int datacenter = static_cast<int>(index / kKinds % 5) + 1;
    switch (kindOf(index)) {
        case Kind::CloudDocument:
            return "telegram-cloud-document-" + std::to_string(datacenter) + "-" + digits;
        case Kind::LocalFile:
            return digits;
        case Kind::CloudPhotoSize:
            return "telegram-cloud-photo-size-" + std::to_string(datacenter) + "-" + digits + "-y";
        case Kind::PartialDownload:
            return digits + "_partial";
        case Kind::CloudDocumentSize:
            return "telegram-cloud-document-size-" + std::to_string(datacenter) + "-" + digits +
                   "-m";
        case Kind::PartialMetadata:
            return digits + "_partial.meta";
        case Kind::CloudThumbnail:
            return "telegram-cloud-photo-size-" + std::to_string(datacenter) + "-" + digits + "-s";
        case Kind::LocalVideo:
            return digits + ".mp4";
    }
    return digits;
}

uint64_t MediaFixture::entrySize(std::size_t index) {
    // The index is altered before mixing, so the size does not come from the same value as the
    // digits in the name.
    const uint64_t random = mix(index ^ 0x5bd1e995ULL);
    switch (kindOf(index)) {
        case Kind::CloudDocument:
            // From 64 KiB to just under 16 MiB + 64 KiB.
            return 64 * kKiB + random % (16 * kMiB);
        case Kind::CloudPhotoSize:
        case Kind::CloudDocumentSize:
            return 16 * kKiB + random % (384 * kKiB);
        case Kind::CloudThumbnail:
            return 1 * kKiB + random % (16 * kKiB);
        case Kind::LocalFile:
        case Kind::LocalVideo:
            // There is no added minimum, so an empty file is possible.
            return random % (8 * kMiB);
        case Kind::PartialDownload:
            return random % (2 * kMiB);
        case Kind::PartialMetadata:
            return 64 + random % 1024;
    }
    return 0;
}

bool MediaFixture::isPurgeableEntry(std::size_t index) {
    // Has to agree with entryName, where the even kinds get the "telegram-cloud-" prefix;
    // reordering Kind affects both.
    return index % 2 == 0;
}

std::size_t MediaFixture::purgeableCount() const {
    // Rounds up because index 0 is purgeable: 5 entries hold 0, 2 and 4, which makes 3.
    return (count_ + 1) / 2;
}

uint64_t MediaFixture::totalBytes() const {
    uint64_t total = 0;
    for (std::size_t index = 0; index < count_; ++index) {
        total += entrySize(index);
    }
    return total;
}

uint64_t MediaFixture::purgeableBytes() const {
    uint64_t total = 0;
    for (std::size_t index = 0; index < count_; ++index) {
        if (isPurgeableEntry(index)) {
            total += entrySize(index);
        }
    }
    return total;
}

std::expected<void, std::string> MediaFixture::fill() const {
    std::error_code error;
    std::filesystem::create_directories(mediaFolder(), error);
    if (error) {
        return std::unexpected("cannot create " + mediaFolder() + ": " + error.message());
    }
    // Entries are created relative to this descriptor, so the long path is not resolved again for
    // each one.
    int folder = ::open(mediaFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return std::unexpected("cannot open " + mediaFolder() + ": " + std::strerror(errno));
    }
    // Starts as success. The loop tests it, so the first failure stops the filling and the folder
    // is still closed.
    std::expected<void, std::string> result;
    for (std::size_t index = 0; index < count_ && result; ++index) {
        const std::string name = entryName(index);
        // O_EXCL turns an existing name into EEXIST, which is skipped below before its length
        // could be touched.
        int file = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0) {
            if (errno != EEXIST) {
                result = std::unexpected("cannot create " + name + ": " + std::strerror(errno));
            }
            continue;
        }
        if (::ftruncate(file, static_cast<off_t>(entrySize(index))) != 0) {
            result = std::unexpected("cannot size " + name + ": " + std::strerror(errno));
        }
        ::close(file);
    }
    ::close(folder);
    return result;
}

}  // namespace kelvane
