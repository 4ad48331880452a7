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
// The first user id above `user`, within a thousand, that has no entry in the user database.
std::optional<uid_t> unlistedUserAfter(uid_t user);

// Makes every thread of the process that user, with the group of the same number and no
// supplementary groups. False when the system refuses, as it does for a process that is not root.
// Root stays the saved user and group, so that the process can become root again.
bool becomeUser(uid_t user);

// Makes a process that became another user root again, so that it can remove what it made
// before; nothing for a process that is root, or never was.
void becomeRootAgain();

// Gives `root` and everything below it to `user` (links themselves, not what they lead to).
void handTreeTo(const std::string& root, uid_t user);

}  // namespace kelvane
