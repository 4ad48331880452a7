#pragma once

// What a replacement of a domain's file keeps of the file it replaces: the owner and group, the
// mode, and every extended attribute this process can read (user attributes, access control
// lists, security labels).

#include <sys/stat.h>

namespace kelvane::inline platform {

// Gives the file `replacement` the owner, group, mode and extended attributes of the file
// `replaced`, whose attributes are `status`. 0, or the error number of the first of them that
// cannot be given (EPERM for an owner or attribute the process may not give, ENOTSUP for
// attributes the replacement's file system cannot hold).
int keepAttributesOf(int replaced, const struct stat& status, int replacement);

}  // namespace kelvane::inline platform
