#pragma once

// The lines the manual purge writes to the diagnostic log, read as they are appended from a
// given offset: one "Deleted: " line per removal, and a failure line ("Failed to delete …",
// "Failed to read media folder: …", "[ERROR] …") per one that failed. Each read takes what was
// added since the last one, 16 MiB at most, so that a look never takes long. Only a regular file
// is read, opened without blocking.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kelvane {

class PurgeLogLines {
  public:
    PurgeLogLines(std::string path, uint64_t offset) : path_(std::move(path)), offset_(offset) {}

    // Reads what was appended; whether anything was.
    bool read();

    std::size_t deleted() const { return deleted_; }
    std::size_t failures() const { return failures_; }
    // The first failure's message, without its timestamp.
    const std::optional<std::string>& firstFailure() const { return firstFailure_; }

  private:
    void take(std::string_view line);

    std::string path_;
    uint64_t offset_;
    // The start of a line that is not complete yet.
    std::string partial_;
    std::size_t deleted_ = 0;
    std::size_t failures_ = 0;
    std::optional<std::string> firstFailure_;
};

// The size of the file at `path`, 0 when there is none.
uint64_t fileSize(const std::string& path);

}  // namespace kelvane
