#pragma once

// The purgeable names of one media folder, in listing order, in one compact store: each name is
// kept without the purgeable prefix it begins with (one byte says which) in blocks that grow to
// 1 MiB, so that half a million names take about 14 MB and growing never copies what is stored.
// Every 1,024th name's place is kept, so that several threads can each read a part of the list.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/EntryName.h"

namespace kelvane {

class PurgeList {
  public:
    // Adds the name when it is purgeable; gives whether it was.
    bool addIfPurgeable(std::string_view name);

    std::size_t size() const { return count_; }
    void clear();

    // Reads the names back in the order added, each whole again and followed by a NUL. Several
    // cursors may read one list at once, on any threads, while nothing is added to it.
    class Cursor {
      public:
        // At the first name.
        explicit Cursor(const PurgeList& list) : list_(&list) {}
        // At the name of position `index` (counted from 0 in the order added), or past the end.
        Cursor(const PurgeList& list, std::size_t index);

        // The next name, valid until the next call; none after the last.
        std::optional<EntryName> next();

      private:
        // Moves past the next name without forming it; false after the last.
        bool skip();

        const PurgeList* list_;
        std::size_t block_ = 0;
        std::size_t offset_ = 0;
        std::string name_;
    };

    // Calls `visit` with each name in the order added.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        Cursor cursor(*this);
        while (std::optional<EntryName> name = cursor.next()) {
            visit(*name);
        }
    }

    // A cursor made at a multiple of this position starts there at once; any other position is
    // reached from the multiple before it.
    static constexpr std::size_t kMarkedPositions = 1024;

  private:
    // Each record: the prefix's index, the rest's length (two bytes), then the rest.
    static constexpr std::size_t kRecordHeaderBytes = 3;

    // Where a record starts.
    struct Position {
        std::size_t block;
        std::size_t offset;
    };

    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity;
        std::size_t used;
    };

    // Where a record of `bytes` goes: the last block, or a new one when it is full.
    char* reserve(std::size_t bytes);

    std::vector<Block> blocks_;
    // Where each record at a multiple of kMarkedPositions starts.
    std::vector<Position> marks_;
    std::size_t count_ = 0;
};

}  // namespace kelvane
