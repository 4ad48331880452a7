#pragma once

// Reading the names in an open folder, batch by batch. Two readers sit behind this one interface,
// and the build picks one: Linux's reads large batches straight from the kernel
// (DirectoryStreamLinux.cpp); the portable one reads through the system's directory stream,
// fdopendir and readdir (DirectoryStreamPortable.cpp, with -DKELVANE_PORTABLE_FOLDERS=ON).
// Neither seeks to a place within a listing: a listing goes on from where it stopped only while
// its stream stays open, and starts again only from the folder's start.

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "posix/EntryName.h"
#include "posix/FileDescriptor.h"

namespace kelvane {

// The names of one batch, without "." and "..", in the order the system gave them, each followed
// by its NUL. One batch may serve many streams in turn; the names stay valid until it is read
// into again.
class DirectoryBatch {
  public:
    DirectoryBatch();

    std::span<const EntryName> names() const { return names_; }

  private:
    friend class DirectoryStream;

    // Room for the names of a batch: a few thousand, so that each read is worth its call.
    static constexpr std::size_t kBytes = 256 * 1024;

    void clear();
    // Copies the name into the batch unless it is "." or ".."; `type` is the listing's d_type,
    // or DT_UNKNOWN where the system gives none. The caller leaves room for it.
    void add(const char* name, std::size_t size, unsigned char type);
    // Keeps a name that lies in `bytes_` already, where the system put it.
    void keep(const char* name, std::size_t size, unsigned char type);

    std::unique_ptr<char[]> bytes_;
    std::size_t used_ = 0;
    std::vector<EntryName> names_;
};

class DirectoryStream {
  public:
    // Takes `folder`, open for reading, and lists it from the place its descriptor is at: a
    // folder opened afresh is at its start. Gives the error number when no stream can be made.
    static std::expected<DirectoryStream, int> open(FileDescriptor folder);

    DirectoryStream(DirectoryStream&&) noexcept;
    DirectoryStream& operator=(DirectoryStream&&) noexcept;
    ~DirectoryStream();

    // The folder's descriptor, for calls relative to it while the stream is open. Using it
    // leaves the listing's place alone.
    int descriptor() const;

    // Reads the next names into `batch`: true when it holds some, false once the listing has
    // ended; or the error number of a failed read.
    [[nodiscard]] std::expected<bool, int> read(DirectoryBatch& batch);

    // Lists the folder again from its start, as it is now. Gives 0 or the error number.
    [[nodiscard]] int restart();

  private:
    struct Reader;
    explicit DirectoryStream(std::unique_ptr<Reader> reader);

    std::unique_ptr<Reader> reader_;
};

}  // namespace kelvane
