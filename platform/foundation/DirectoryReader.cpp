#include "platform/foundation/DirectoryReader.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kBatchBytes = 256 * 1024;

// Each record that getdents64 fills in: inode (8 bytes), offset (8), record length (2), type (1),
// then the name, ending with a NUL.
constexpr std::size_t kRecordLengthOffset = 16;
constexpr std::size_t kNameOffset = 19;

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

int readDirectoryBatches(int fd, const DirectoryBatchVisitor& visit, off_t start) {
    if (::lseek(fd, start, SEEK_SET) < 0) {
        return errno;
    }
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
            std::memcpy(&length, record + kRecordLengthOffset, sizeof length);
            offset += length;
            const char* name = record + kNameOffset;
            if (!isDotOrDotDot(name)) {
                names.emplace_back(name, std::strlen(name));
            }
        }
        if (!names.empty() && !visit(names)) {
            return 0;
        }
    }
}
