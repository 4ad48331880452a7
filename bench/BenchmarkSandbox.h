#pragma once

// The one temporary folder a benchmark run works in, removed with everything in it when the run
// ends. The diagnostic log settles there, at "Documents/zemryLogs.txt", before any benchmark
// runs; each media fixture has a home folder of its own beside it, which becomes the host's home
// while the fixture is in use. The log stays where it settled, as it does in a host.

#include <cstddef>
#include <map>
#include <string>

#include "bench/MediaFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

class BenchmarkSandbox {
  public:
    BenchmarkSandbox();
    ~BenchmarkSandbox();
    BenchmarkSandbox(const BenchmarkSandbox&) = delete;
    BenchmarkSandbox& operator=(const BenchmarkSandbox&) = delete;

    // The sandbox of the running program.
    static BenchmarkSandbox& current();

    bool ready() const { return !logFile_.empty(); }
    const std::string& logFile() const { return logFile_; }

    // The filled fixture of `count` entries, built on first use, made the host's home folder.
    // Gives nullptr, with `failure` set, when it cannot be built.
    const MediaFixture* useFixture(std::size_t count, std::string& failure);

  private:
    TemporaryFolder root_{"kelvane-bench"};
    std::string logFile_;
    std::map<std::size_t, MediaFixture> fixtures_;
};

}  // namespace kelvane
