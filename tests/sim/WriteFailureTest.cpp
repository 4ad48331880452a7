// A home folder that cannot be written (read-only, or on a full disk): a limit that is picked but
// not saved, and a log that cannot be written, are said on the status lines. Each case runs
// kelvane-sim in a mount namespace of its own, where the home is a read-only mount or a full
// file system; the case is skipped where namespaces cannot be made.

#include <gtest/gtest.h>

#include "tests/sim/SimHarness.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

struct WriteFailureCase {
    std::string name;
    // Shell commands run in the namespace before kelvane-sim; $HOME_DIR is the home folder.
    std::string setUp;
    std::string logProblem;
};

class WriteFailureTest : public ::testing::TestWithParam<WriteFailureCase> {};

bool mountNamespacesWork() {
    return runSubprocess({"/bin/sh", "-c", "unshare -m true"}, {}, 10s).exitCode == 0;
}

}  // namespace

TEST_P(WriteFailureTest, TheStatusLinesSayWhatCouldNotBeWritten) {
    if (!mountNamespacesWork()) {
        GTEST_SKIP() << "this process cannot make mount namespaces";
    }
    TemporaryFolder sandbox;
    const std::string home = sandbox / "home";
    filetree::makeFolder(home);
    const std::string script = "expect-status \"Log     " + GetParam().logProblem +
                               ": \" 10\n"
                               "press 4 1.2\n"
                               "tap 104.9 MB ▾\n"
                               "tap 209.7 MB\n"
                               "expect-status \"Saving  the picked limit did not reach "
                               "Library/Preferences/ph.telegra.Telegraph.plist\" 10\n"
                               "screen\n";
    filetree::writeText(sandbox / "script", script);

    SubprocessResult run = runSubprocess(
        {"/bin/sh", "-c", "exec unshare -m /bin/sh -c \"$0\"",
         "set -e; mount --make-rprivate /; HOME_DIR='" + home + "'; " + GetParam().setUp + "; '" +
             KELVANE_SIM + "' --make-demo \"$HOME_DIR\" >/dev/null 2>&1 || true; exec '" +
             KELVANE_SIM + "' --home \"$HOME_DIR\" --script '" + (sandbox / "script") + "'"},
        {}, 60s);

    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    EXPECT_EQ(linesWith(run.output, "Saving  ").size(), 1u) << run.output;
    EXPECT_EQ(linesWith(run.output, "Log     " + GetParam().logProblem).size(), 1u) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailureTest,
    ::testing::Values(
        // The demo is written first, then the home is mounted again read-only over itself.
        WriteFailureCase{"ReadOnlyHome",
                         "'" + std::string(KELVANE_SIM) +
                             "' --make-demo \"$HOME_DIR\" >/dev/null; mount --bind \"$HOME_DIR\" "
                             "\"$HOME_DIR\"; mount -o remount,bind,ro \"$HOME_DIR\"",
                         "cannot be created (Read-only file system)"},
        // A small file system holding the demo's sparse files, then filled up.
        WriteFailureCase{"FullDisk",
                         "mount -t tmpfs -o size=1m tmpfs \"$HOME_DIR\"; '" +
                             std::string(KELVANE_SIM) +
                             "' --make-demo \"$HOME_DIR\" >/dev/null; mkdir -p "
                             "\"$HOME_DIR/Documents\"; : >\"$HOME_DIR/Documents/zemryLogs.txt\"; "
                             "dd if=/dev/zero of=\"$HOME_DIR/filler\" bs=4k 2>/dev/null || true",
                         "cannot be written (the disk is full)"}),
    CaseName());

}  // namespace kelvane
