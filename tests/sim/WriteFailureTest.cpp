// A home folder that cannot be written (read-only, or on a full disk): a limit that is picked but
// not saved, purges that end with files left, and a log that cannot be written, are said on the
// status lines as they are. Each case runs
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
    // What kelvane-sim runs under ("setpriv …"), or nothing.
    std::string runAs;
    // The start of the Purge line once the automatic purge has ended.
    std::string purgeEnded;
    // The start and the end of status lines shown once a limit was picked and the cache
    // cleared.
    std::vector<std::pair<std::string, std::string>> lines;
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
    // The limit is picked after the automatic purge has ended, and the cache cleared after that.
    std::string script = "expect-status \"" + GetParam().purgeEnded +
                         "\" 10\n"
                         "press 4 1.2\n"
                         "tap 104.9 MB ▾\n"
                         "tap 209.7 MB\n"
                         "expect 209.7 MB ▾\n"
                         "tap Clear Cache\n"
                         "tap OK\n"
                         "expect-status \"Clear   Clear Cache\" 10\n";
    for (const auto& [start, end] : GetParam().lines) {
        script += "expect-status \"" + start + "\" 10\n";
    }
    script += "screen 200 40\n";
    filetree::writeText(sandbox / "script", script);

    SubprocessResult run = runSubprocess(
        {"/bin/sh", "-c", "exec unshare -m /bin/sh -c \"$0\"",
         "set -e; mount --make-rprivate /; HOME_DIR='" + home + "'; " + GetParam().setUp + "; '" +
             KELVANE_SIM + "' --make-demo \"$HOME_DIR\" >/dev/null 2>&1 || true; exec " +
             GetParam().runAs + " '" + KELVANE_SIM + "' --home \"$HOME_DIR\" --script '" +
             (sandbox / "script") + "'"},
        {}, 60s);

    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    for (const auto& [start, end] : GetParam().lines) {
        const std::vector<std::string> shown = linesWith(run.output, start);
        ASSERT_EQ(shown.size(), 1u) << start << "\n" << run.output;
        EXPECT_TRUE(shown[0].starts_with(start) && shown[0].ends_with(end)) << shown[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailureTest,
    ::testing::Values(
        // The demo is written first, then the home is mounted again read-only over itself.
        WriteFailureCase{
            "ReadOnlyHome",
            "'" + std::string(KELVANE_SIM) +
                "' --make-demo \"$HOME_DIR\" >/dev/null; mount --bind \"$HOME_DIR\" "
                "\"$HOME_DIR\"; mount -o remount,bind,ro \"$HOME_DIR\"",
            "",
            "Purge   ended",
            {{"Saving  the limit 209.7 MB in use is not stored: "
              "Library/Preferences/ph.telegra.Telegraph.plist cannot be created (Read-only "
              "file system)",
              ""},
             {"Limit   209.7 MB in use until the app quits (not stored: see Saving)", ""},
             {"Purge   ended with files left in account-2847150984731820123: removed 0 of 276 "
              "files in ",
              "(Read-only file system)"},
             {"Clear   Clear Cache ended: removed 0 of 348 files in ", "(Read-only file system)"},
             {"Log     cannot be created (Read-only file system): ", "/Documents/zemryLogs.txt"}}},
        // A small file system holding the demo's sparse files, then filled up: files can still
        // be removed, nothing can be written.
        WriteFailureCase{
            "FullDisk",
            "mount -t tmpfs -o size=1m tmpfs \"$HOME_DIR\"; '" + std::string(KELVANE_SIM) +
                "' --make-demo \"$HOME_DIR\" >/dev/null; mkdir -p "
                "\"$HOME_DIR/Documents\"; : >\"$HOME_DIR/Documents/zemryLogs.txt\"; "
                "dd if=/dev/zero of=\"$HOME_DIR/filler\" bs=4k 2>/dev/null || true",
            "",
            "Purge   cleared",
            {{"Saving  the limit 209.7 MB in use is not stored: "
              "Library/Preferences/ph.telegra.Telegraph.plist cannot be created (the disk is "
              "full)",
              ""},
             {"Purge   cleared account-2847150984731820123: 276 files, 403 MB (over 104.9 MB)", ""},
             {"Clear   Clear Cache removed 72 of 72 files in ", " s"},
             {"Log     cannot be written (the disk is full): ", "/Documents/zemryLogs.txt"}}},
        // An app run as an unprivileged user, whose media folder another user owns: every
        // removal there fails, and the log, which it may write, says why.
        WriteFailureCase{
            "MediaFolderOfAnotherUser",
            "'" + std::string(KELVANE_SIM) +
                "' --make-demo \"$HOME_DIR\" >/dev/null; chown -R 65534:65534 \"$HOME_DIR\"; "
                "chmod 0755 \"$HOME_DIR/..\"; chown 0:0 "
                "\"$HOME_DIR\"/Documents/telegram-data/account-2847150984731820123/postbox/media",
            "setpriv --reuid=65534 --regid=65534 --clear-groups",
            "Purge   ended",
            {{"Purge   ended with files left in account-2847150984731820123: removed 0 of 276 "
              "files in ",
              "(Permission denied)"},
             {"Clear   Clear Cache ended: removed 72 of 348 files in ", ": Permission denied."}}}),
    CaseName());

}  // namespace kelvane
