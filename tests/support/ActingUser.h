#pragma once

// Acts as another user for the life of the scope: every thread of the process takes that user's
// real and effective ids (and the group of the same number, without supplementary groups), so
// that the file system judges each call as it would for a host of that user. Root stays the saved
// id, so that the scope's end becomes root again. Only a process that runs as root can.

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

namespace kelvane {

class ScopedActingUser {
  public:
    explicit ScopedActingUser(uid_t user) {
        groups_.resize(static_cast<std::size_t>(::getgroups(0, nullptr)));
        groups_.resize(static_cast<std::size_t>(
            ::getgroups(static_cast<int>(groups_.size()), groups_.data())));
        const auto group = static_cast<gid_t>(user);
        acting_ = ::setgroups(0, nullptr) == 0 && ::setresgid(group, group, 0) == 0 &&
                  ::setresuid(user, user, 0) == 0;
    }
    ~ScopedActingUser() {
        EXPECT_EQ(::setresuid(0, 0, 0), 0);
        EXPECT_EQ(::setresgid(0, 0, 0), 0);
        EXPECT_EQ(::setgroups(groups_.size(), groups_.data()), 0);
    }
    ScopedActingUser(const ScopedActingUser&) = delete;
    ScopedActingUser& operator=(const ScopedActingUser&) = delete;

    // False when the system refused, as it does for a process that is not root.
    bool acting() const { return acting_; }

  private:
    std::vector<gid_t> groups_;
    bool acting_ = false;
};

}  // namespace kelvane
