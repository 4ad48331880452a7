#pragma once

// The purgeable names of one media folder, in listing order, in one compact store: each name is
// kept without the purgeable prefix it begins with (one byte says which) in blocks of 1 MiB, so
// that half a million names take about 14 MB and growing never copies what is stored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/MediaWalk.h"
#include "platform/foundation/EntryName.h"

class PurgeList {
  public:
    // Adds the name when it is purgeable; gives whether it was.
    bool addIfPurgeable(std::string_view name);

    std::size_t size() const { return count_; }
    void clear();

    // Calls `visit` with each name, in the order added, whole again and followed by a NUL.
    template <typename Visit>
    void forEach(Visit&& visit) const;

  private:
    // Each record: the prefix's index, the rest's length (two bytes), then the rest.
    static constexpr std::size_t kRecordHeaderBytes = 3;

    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity;
        std::size_t used;
    };

    // Where a record of `bytes` goes: the last block, or a new one when it is full.
    char* reserve(std::size_t bytes);

    std::vector<Block> blocks_;
    std::size_t count_ = 0;
};

template <typename Visit>
void PurgeList::forEach(Visit&& visit) const {
    std::string name;
    for (const Block& block : blocks_) {
        for (std::size_t offset = 0; offset < block.used;) {
            const char* record = block.bytes.get() + offset;
            const std::size_t restBytes = static_cast<uint8_t>(record[1]) |
                                          static_cast<std::size_t>(static_cast<uint8_t>(record[2]))
                                              << 8;
            name.assign(kPurgeablePrefixes[static_cast<uint8_t>(record[0])]);
            name.append(record + kRecordHeaderBytes, restBytes);
            visit(EntryName(name));
            offset += kRecordHeaderBytes + restBytes;
        }
    }
}
