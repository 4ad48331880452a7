#pragma once

// A growing set of objects, compared by identity, that holds its members strongly. `ObjectType`
// is the class of its members, as in the platform's NSMutableSet<ObjectType *>.

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace kelvane::inline platform {

template <typename ObjectType>
class NSMutableSet {
  public:
    bool containsObject(const ObjectType* object) const { return members_.contains(object); }
    // Adding a member again changes nothing.
    void addObject(std::shared_ptr<ObjectType> object) {
        const ObjectType* key = object.get();
        members_.emplace(key, std::move(object));
    }
    std::size_t count() const { return members_.size(); }

  private:
    std::unordered_map<const ObjectType*, std::shared_ptr<ObjectType>> members_;
};

}  // namespace kelvane::inline platform
