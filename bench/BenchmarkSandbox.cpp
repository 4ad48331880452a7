#include "bench/BenchmarkSandbox.h"

#include <filesystem>
#include <system_error>

#include "log/DiagnosticLog.h"
#include "platform/foundation/HostProcess.h"

namespace kelvane {

namespace {

BenchmarkSandbox* running = nullptr;

void makeHome(const std::string& home) {
    HostProcessDescription host;
    host.homeFolder = home;
    host.bundleIdentifier = "ph.telegra.Telegraph";
    HostProcess::set(host);
}

}  // namespace

BenchmarkSandbox::BenchmarkSandbox() {
    running = this;
    std::error_code error;
    if (!std::filesystem::create_directories(root_.path() + "/Documents", error)) {
        return;
    }
    // The home must be set before logFilePath is asked, so that the log settles in this sandbox.
    makeHome(root_.path());
    logFile_ = logFilePath();
}

BenchmarkSandbox::~BenchmarkSandbox() {
    running = nullptr;
}

BenchmarkSandbox& BenchmarkSandbox::current() {
    return *running;
}

const MediaFixture* BenchmarkSandbox::useFixture(std::size_t count, std::string& failure) {
    auto found = fixtures_.find(count);
    if (found == fixtures_.end()) {
        MediaFixture fixture(root_.path() + "/home-" + std::to_string(count), count);
        auto filled = fixture.fill();
        if (!filled) {
            failure = filled.error();
            return nullptr;
        }
        // Map nodes do not move, so pointers given out earlier stay valid as fixtures are added.
        found = fixtures_.emplace(count, std::move(fixture)).first;
    }
    makeHome(found->second.home());
    return &found->second;
}

}  // namespace kelvane
