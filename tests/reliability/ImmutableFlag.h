#pragma once

// Marks an entry immutable for the life of the scope, as `chattr +i` does: not even root can
// remove or rename it, nor add to or remove anything from it when it is a folder. Only root may
// set the flag, on file systems that keep it; the scope's end clears it again, so that the test's
// folder can go.

#include <fcntl.h>

#include <cstring>
#include <string>

#include "tests/reliability/TreeWalker.h"

namespace kelvane {

class ScopedImmutableFlag {
  public:
    explicit ScopedImmutableFlag(std::string path) : path_(std::move(path)) {
        const int error = change(true);
        if (error == 0) {
            set_ = true;
        } else {
            refusal_ = "cannot make " + path_ + " immutable: " + std::strerror(error);
        }
    }
    ~ScopedImmutableFlag() {
        if (set_) {
            (void)change(false);
        }
    }
    ScopedImmutableFlag(const ScopedImmutableFlag&) = delete;
    ScopedImmutableFlag& operator=(const ScopedImmutableFlag&) = delete;

    bool set() const { return set_; }
    // Why the flag could not be set.
    const std::string& refusal() const { return refusal_; }

  private:
    int change(bool immutable) const {
        return treewalker::setImmutable(AT_FDCWD, path_.c_str(), immutable);
    }

    std::string path_;
    bool set_ = false;
    std::string refusal_;
};

}  // namespace kelvane
