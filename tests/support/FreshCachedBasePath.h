#pragma once

// Puts a fresh record of the automatic purge's base path in force for the life of the scope,
// then puts back the one in force before; path() reads it. Only for test programs that link the
// cache maintenance.

#include <optional>
#include <string>

#include "core/CachedBasePath.h"

namespace kelvane {

class FreshCachedBasePath {
  public:
    FreshCachedBasePath()
        : previous_(CachedBasePath::exchange(CachedBasePath::TestKey(), &record_)) {}
    ~FreshCachedBasePath() { (void)CachedBasePath::exchange(CachedBasePath::TestKey(), previous_); }
    FreshCachedBasePath(const FreshCachedBasePath&) = delete;
    FreshCachedBasePath& operator=(const FreshCachedBasePath&) = delete;

    // The base path the last pass found; unset until a pass found one.
    std::optional<std::string> path() const { return record_.path(CachedBasePath::TestKey()); }

  private:
    CachedBasePath record_;
    CachedBasePath* previous_;
};

}  // namespace kelvane
