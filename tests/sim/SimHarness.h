#pragma once

// Runs kelvane-sim for tests and reads the demo tree it writes.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Subprocess.h"

namespace kelvane {

// Runs kelvane-sim with `arguments` and, when `script` is given, "--script -" with the script on
// standard input. Bounded by `timeout`.
SubprocessResult runSim(std::vector<std::string> arguments, const std::string& script,
                        const std::vector<std::string>& environment = {},
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

// One account of a telegram-data folder, as the app's cache sees it.
struct MediaAccount {
    std::string name;                    // "account-..."
    std::string media;                   // its postbox/media folder
    std::vector<std::string> purgeable;  // entry paths of cached cloud media
    std::vector<std::string> kept;       // every other entry path
    uint64_t totalBytes = 0;             // of every entry
    uint64_t keptBytes = 0;
};

// The accounts of `basePath` in the order the file system lists them.
std::vector<MediaAccount> readAccounts(const std::string& basePath);

// A byte count as the app's screens show it ("418.9 MB").
std::string formatSize(uint64_t bytes);

// The status line the stand-in shows for an account holding `bytes` in `entries` entries.
std::string statusLine(const std::string& account, uint64_t bytes, std::size_t entries);

// The screens that `screen` printed in script mode (80 by 24 cells each), after the first
// `skippedLines` lines of the output.
std::vector<std::string> screensOf(const std::string& output, std::size_t skippedLines = 0);

// The lines of `text` that hold `part`.
std::vector<std::string> linesWith(const std::string& text, const std::string& part);

}  // namespace kelvane
