#include "platform/foundation/PreferencesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>

#include "platform/LeakedForProcess.h"
#include "platform/ThreadSafety.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"
#include "platform/foundation/PreferencesFileAttributes.h"
#include "platform/foundation/PreferencesFileLock.h"
#include "posix/FileDescriptor.h"
#include "posix/FileIO.h"

namespace kelvane::inline platform {

namespace {

constexpr std::chrono::seconds kLockWait{1};

// Far more than any defaults domain holds (the device's platform refuses to store 4 MiB or more
// in one): a larger file is not read, so that no file can exhaust the host's memory.
constexpr std::size_t kLargestFile = 16 * 1024 * 1024;

// Names of its own a writer tries when something that is not a file holds the fixed temporary
// name; each is taken only when nothing has it.
constexpr int kOwnTemporaryNames = 16;

// Every read and replacement of this process goes one at a time: a replacement's record lock
// is the whole process's, and ends when the process closes any descriptor of the file.
Mutex& filesMutex() {
    static auto& mutex = leakedForProcess<Mutex>();
    return mutex;
}

// Reads a regular file opened without blocking, so that a FIFO in its place cannot stall, and
// only up to the largest size, whatever its size claims or becomes while it is read.
std::expected<std::string, int> readRegularFile(int file) {
    struct stat status {};
    if (::fstat(file, &status) != 0) {
        return std::unexpected(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    if (static_cast<uint64_t>(status.st_size) > kLargestFile) {
        return std::unexpected(EFBIG);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    if (const int error = readAll(file, bytes, kLargestFile + 1); error != 0) {
        return std::unexpected(error);
    }
    if (bytes.size() > kLargestFile) {
        return std::unexpected(EFBIG);
    }
    return bytes;
}

// A new temporary file in `folder` for the replacement of `name`, and its name. The fixed name is
// taken over from a writer that was killed (the lock says nobody uses it); when something that
// cannot be taken over holds it, such as a folder, a name of this writer's own is used, and the
// folder stays as it is.
std::expected<std::pair<FileDescriptor, std::string>, int> makeTemporary(int folder,
                                                                         const std::string& name) {
    const std::string fixed = "." + name + ".tmp";
    if (::unlinkat(folder, fixed.c_str(), 0) == 0 || errno == ENOENT) {
        FileDescriptor file(::openat(folder, fixed.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid()) {
            return std::unexpected(errno);
        }
        return std::pair(std::move(file), fixed);
    }
    if (errno != EISDIR && errno != EPERM) {
        return std::unexpected(errno);
    }
    std::minstd_rand random(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    for (int attempt = 0; attempt < kOwnTemporaryNames; ++attempt) {
        const std::string own = "." + name + "." + std::to_string(random()) + ".tmp";
        FileDescriptor file(::openat(folder, own.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.valid()) {
            return std::pair(std::move(file), own);
        }
        if (errno != EEXIST) {
            return std::unexpected(errno);
        }
    }
    return std::unexpected(EEXIST);
}

// Removes the entry `name` of the folder `folder` when the scope ends, unless it is kept. Takes
// nothing that could fail: `name` outlives it.
class RemovedUnlessKept {
  public:
    RemovedUnlessKept(int folder, const std::string& name) : folder_(folder), name_(name) {}
    ~RemovedUnlessKept() {
        if (!kept_) {
            (void)::unlinkat(folder_, name_.c_str(), 0);
        }
    }
    RemovedUnlessKept(const RemovedUnlessKept&) = delete;
    RemovedUnlessKept& operator=(const RemovedUnlessKept&) = delete;

    void keep() { kept_ = true; }

  private:
    const int folder_;
    const std::string& name_;
    bool kept_ = false;
};

// Writes `bytes` whole into `file`, gives it what the replaced file has, and puts it on the disk.
bool writeReplacement(int file, const std::string& bytes, const PreferencesFileLock& replaced) {
    // A file the lock has just made gets nothing of it: the replacement is a new file.
    if (!replaced.madeTheFile() && keepAttributesOf(replaced.fd(), replaced.status(), file) != 0) {
        return false;
    }
    return writeAll(file, bytes) == 0 && ::fsync(file) == 0;
}

}  // namespace

PreferencesFile::PreferencesFile(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {}

std::string PreferencesFile::path() const {
    return stringByAppendingPathComponent(folder_, name_);
}

std::expected<std::string, int> PreferencesFile::read() const {
    MutexLock serialised(filesMutex());
    FileDescriptor file(::open(path().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        return std::unexpected(errno);
    }
    return readRegularFile(file.get());
}

bool PreferencesFile::rewrite(const Change& change) const {
    MutexLock serialised(filesMutex());
    if (!NSFileManager().createDirectoryAtPath(folder_, true)) {
        return false;
    }
    FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        return false;
    }
    std::expected<PreferencesFileLock, int> locked =
        PreferencesFileLock::lock(folder.get(), name_, kLockWait);
    if (!locked) {
        return false;
    }
    // A file made by the lock goes again unless it is replaced: a failed first write, or one cut
    // short by running out of memory, leaves the folder as it was.
    std::optional<RemovedUnlessKept> madeFile;
    if (locked->madeTheFile()) {
        madeFile.emplace(folder.get(), name_);
    }
    std::expected<std::string, int> bytes = readRegularFile(locked->fd());
    if (!bytes) {
        return false;
    }
    std::optional<std::string> replacement =
        change(locked->madeTheFile() ? std::nullopt : std::optional<std::string_view>(*bytes));
    // What could not be read back is not written.
    if (!replacement || replacement->size() > kLargestFile) {
        return false;
    }

    auto temporary = makeTemporary(folder.get(), name_);
    if (!temporary) {
        return false;
    }
    auto& [file, temporaryName] = *temporary;
    RemovedUnlessKept temporaryFile(folder.get(), temporaryName);
    bool written = writeReplacement(file.get(), *replacement, *locked);
    if (::close(file.release()) != 0) {
        written = false;
    }
    if (!written ||
        ::renameat(folder.get(), temporaryName.c_str(), folder.get(), name_.c_str()) != 0) {
        return false;
    }
    temporaryFile.keep();
    if (madeFile) {
        madeFile->keep();
    }
    // The rename itself lasts once the folder is on the disk.
    (void)::fsync(folder.get());
    return true;
}

}  // namespace kelvane::inline platform
