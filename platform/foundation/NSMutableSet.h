#pragma once

// A growing set of objects, compared by identity, that holds its members strongly.

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "platform/objc/NSObject.h"

class NSMutableSet {
  public:
    bool containsObject(const NSObject* object) const { return members_.contains(object); }
    // Adding a member again changes nothing.
    void addObject(std::shared_ptr<NSObject> object) {
        const NSObject* key = object.get();
        members_.emplace(key, std::move(object));
    }
    std::size_t count() const { return members_.size(); }

  private:
    std::unordered_map<const NSObject*, std::shared_ptr<NSObject>> members_;
};
