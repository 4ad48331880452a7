/*
 * Fills one buffer at a time by calling getdents64 directly, steps through the packed records in
 * it and hands their names to the visitor. The loop ends at a failed read, at the end of the
 * folder or when the visitor returns false. The last two both give 0, so a caller that must tell
 * them apart has to note it in its visitor.
 */
#include "platform/foundation/DirectoryReader.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace kelvane::inline platform {

namespace {

constexpr std::size_t kBatchBytes = 256 * 1024;

// Each record that getdents64 fills in: inode (8 bytes), offset (8), record length (2), type (1),
// then the name, ending with a NUL.
constexpr std::size_t kRecordLengthOffset = 16;
constexpr std::size_t kTypeOffset = 18;
constexpr std::size_t kNameOffset = 19;

// File systems that do not record an entry's type give DT_UNKNOWN.
ListedKind listedKindOf(char type) {
    switch (static_cast<unsigned char>(type)) {
        case DT_DIR:
            return ListedKind::folderKind;
        case DT_UNKNOWN:
            return ListedKind::unknownKind;
        default:
            return ListedKind::otherKind;
    }
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

int readDirectoryBatches(int fd, const DirectoryBatchVisitor& visit) {
    auto buffer = std::make_unique_for_overwrite<char[]>(kBatchBytes);
    std::vector<EntryName> names;
    for (;;) {
        long filled = ::syscall(SYS_getdents64, fd, buffer.get(), kBatchBytes);
        if (filled < 0) {
            return errno;
        }
        if (filled == 0) {
            return 0;
        }
        names.clear();
        for (long offset = 0; offset < filled;) {
            const char* record = buffer.get() + offset;
            unsigned short length;
            // Copied out, since the bytes of a char buffer may not be read through a pointer to
            // unsigned short.
            std::memcpy(&length, record + kRecordLengthOffset, sizeof length);
            // Moves on before the name is tested, so a skipped entry still advances the loop.
            offset += length;
            const char* name = record + kNameOffset;
            if (!isDotOrDotDot(name)) {
                names.emplace_back(name, std::strlen(name), listedKindOf(record[kTypeOffset]));
            }
        }
        // A batch that held only "." and ".." is not shown to the visitor, and reading goes on.
        if (!names.empty() && !visit(names)) {
            return 0;
        }
    }
}

}  // namespace kelvane::inline platform
