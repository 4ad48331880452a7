#pragma once

// A host home folder whose data folder holds one account with a media folder of `count`
// entries: sparse files, so large sizes cost no disk. Half the entries are purgeable (cloud
// documents and photo sizes); the other half are names that do not begin with "telegram-cloud-"
// (local files, partial downloads and their metadata), so a name filter on that prefix selects
// exactly the purgeable half. Names and sizes depend only on the entry's index.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

namespace kelvane {

class MediaFixture {
  public:
    MediaFixture(std::string home, std::size_t count);

    const std::string& home() const { return home_; }
    std::size_t count() const { return count_; }
    std::string basePath() const;
    std::string mediaFolder() const;

    static std::string entryName(std::size_t index);
    static uint64_t entrySize(std::size_t index);
    static bool isPurgeableEntry(std::size_t index);

    std::size_t purgeableCount() const;
    // The sum of all entry sizes, and of the purgeable ones.
    uint64_t totalBytes() const;
    uint64_t purgeableBytes() const;

    // Creates the folders and every entry that is missing, so a fixture that was purged is
    // whole again. Entries that exist are left as they are. Gives what failed.
    std::expected<void, std::string> fill() const;

  private:
    std::string home_;
    std::size_t count_;
};

}  // namespace kelvane
