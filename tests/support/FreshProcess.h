#pragma once

// Runs a scenario in a fresh process of the running test program, for what can happen only once
// in a process: registering the toolkit's classes, installing the window hook, loading the
// tweak. The scenario's host has a temporary home folder. The calling test fails when a check in
// the scenario fails or its process does not end normally, and then shows the failed checks and
// whatever else the scenario wrote on standard error.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/foundation/HostProcess.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/UnlistedUser.h"

namespace kelvane {

// In the fresh process: runs the scenario, writes its failed checks on standard error, the one
// output the parent shows, and ends with 1 when there were any, else 0.
[[noreturn]] inline void runScenarioAndExit(const std::function<void()>& scenario) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter collect(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        TemporaryFolder home;
        HostProcessDescription host;
        host.homeFolder = home.path();
        host.bundleIdentifier = "ph.telegra.Telegraph";
        HostProcess::set(host);
        scenario();
        // What the scenario made goes with its home, also when it became another user.
        becomeRootAgain();
    }
    // The fixture's own folders too: this process never leaves the test's scopes.
    TemporaryFolder::removeEveryFolderInScope();
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (result.failed()) {
            failed = true;
            std::fprintf(stderr, "%s:%d: Failure\n%s\n",
                         result.file_name() == nullptr ? "unknown file" : result.file_name(),
                         result.line_number(), result.message());
        }
    }
    std::fflush(nullptr);
    // Ends at once: work still queued on other threads must not outlive the sandbox.
    std::_Exit(failed ? 1 : 0);
}

inline void expectInFreshProcess(const std::function<void()>& scenario) {
    // Starts the program anew rather than forking a copy of this one, with its threads and state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runScenarioAndExit(scenario), ::testing::ExitedWithCode(0), "");
}

}  // namespace kelvane
