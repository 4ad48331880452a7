/*
 * Joins the stored path and an entry's name as text, without using the descriptor.
 */
#include "platform/foundation/FolderHandle.h"

#include "platform/foundation/NSStringPath.h"

namespace kelvane::inline platform {

std::string FolderHandle::pathOf(std::string_view name) const {
    return stringByAppendingPathComponent(path_, name);
}

}  // namespace kelvane::inline platform
