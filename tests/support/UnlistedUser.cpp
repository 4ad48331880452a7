#include "tests/support/UnlistedUser.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace kelvane {

std::optional<uid_t> unlistedUserId() {
    return unlistedUserAfter(46999);
}

std::optional<uid_t> unlistedUserAfter(uid_t user) {
    std::vector<char> buffer(16 * 1024);
    for (uid_t candidate = user + 1; candidate < user + 1000; ++candidate) {
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(candidate, &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found == nullptr) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool becomeUser(uid_t user) {
    const auto group = static_cast<gid_t>(user);
    const auto unchanged = static_cast<uid_t>(-1);
    return ::setgroups(0, nullptr) == 0 &&
           ::setresgid(group, group, static_cast<gid_t>(unchanged)) == 0 &&
           ::setresuid(user, user, unchanged) == 0;
}

void becomeRootAgain() {
    uid_t real = 0;
    uid_t effective = 0;
    uid_t saved = 0;
    if (::getresuid(&real, &effective, &saved) == 0 && effective != 0 && saved == 0) {
        (void)::setresuid(0, 0, 0);
        (void)::setresgid(0, 0, 0);
    }
}

void handTreeTo(const std::string& root, uid_t user) {
    const auto group = static_cast<gid_t>(user);
    // The iterator below does not yield the root itself.
    if (::lchown(root.c_str(), user, group) != 0) {
        ADD_FAILURE() << "cannot give " << root << " to user " << user;
        return;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (::lchown(entry.path().c_str(), user, group) != 0) {
            ADD_FAILURE() << "cannot give " << entry.path() << " to user " << user;
        }
    }
}

}  // namespace kelvane
