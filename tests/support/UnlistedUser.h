#pragma once

// Running as a user that the user database does not know: a process with no home folder entry,
// and one that the limit on threads binds (it does not bind root). Only a process that runs as
// root can become such a user.

#include <sys/types.h>

#include <optional>
#include <string>

namespace kelvane {

// A user id with no entry in the user database.
std::optional<uid_t> unlistedUserId();

// Makes every thread of the process that user, with the group of the same number and no
// supplementary groups. False when the system refuses, as it does for a process that is not root.
bool becomeUser(uid_t user);

// Gives `root` and everything below it to `user` (links themselves, not what they lead to).
void handTreeTo(const std::string& root, uid_t user);

}  // namespace kelvane
