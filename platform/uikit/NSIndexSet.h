#pragma once

// An ordered set of unsigned indexes, such as the sections of a table to reload.

#include <cstdint>
#include <set>
#include <utility>

namespace kelvane::inline platform {

class NSIndexSet {
  public:
    static NSIndexSet indexSetWithIndex(uint64_t index) { return NSIndexSet({index}); }

    bool containsIndex(uint64_t index) const { return indexes_.contains(index); }
    uint64_t count() const { return indexes_.size(); }

    auto begin() const { return indexes_.begin(); }
    auto end() const { return indexes_.end(); }

  private:
    explicit NSIndexSet(std::set<uint64_t> indexes) : indexes_(std::move(indexes)) {}

    std::set<uint64_t> indexes_;
};

}  // namespace kelvane::inline platform
