/*
 * Collects a listing's names, leaving out "." and "..", as entries that refer to bytes in one
 * reusable buffer.
 */
#include <dirent.h>

#include <cstring>

#include "posix/DirectoryStream.h"

namespace kelvane {

namespace {

// File systems that do not record an entry's type give DT_UNKNOWN.
ListedKind listedKindOf(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return ListedKind::Folder;
        case DT_UNKNOWN:
            return ListedKind::Unknown;
        default:
            return ListedKind::Other;
    }
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

DirectoryBatch::DirectoryBatch() : bytes_(std::make_unique_for_overwrite<char[]>(kBytes)) {}

void DirectoryBatch::clear() {
    used_ = 0;
    names_.clear();
}

void DirectoryBatch::add(const char* name, std::size_t size, unsigned char type) {
    if (isDotOrDotDot(name)) {
        return;
    }
    char* copy = bytes_.get() + used_;
    // `size` leaves out the NUL: "abc" has size 3, copies 4 bytes and moves used_ from 0 to 4.
    std::memcpy(copy, name, size + 1);
    used_ += size + 1;
    names_.emplace_back(copy, size, listedKindOf(type));
}

// used_ stays as it was, so mixing this with add() in one fill would let add() overwrite names
// already in the buffer.
void DirectoryBatch::keep(const char* name, std::size_t size, unsigned char type) {
    if (!isDotOrDotDot(name)) {
        names_.emplace_back(name, size, listedKindOf(type));
    }
}

}  // namespace kelvane
