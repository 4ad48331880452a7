// Hosts whose files may grow only so far (RLIMIT_FSIZE), with SIGXFSZ left to end them as it does
// by default: a preferences rewrite and a log line that would go past the limit fail, the file
// stays as it was, and the host goes on.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/reliability/FileSizeLimit.h"
#include "tests/support/BinaryPlistFixture.h"
#include "tests/support/DefaultsSandbox.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/Subprocess.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// A defaults file of a few kilobytes, the limit among its keys.
std::string defaultsFile() {
    BinaryPlistFixture file;
    std::vector<uint64_t> pairs = {file.add(BinaryPlistFixture::ascii("maxCacheLimit")),
                                   file.add(BinaryPlistFixture::integer(314572800))};
    for (int i = 0; i < 100; ++i) {
        pairs.push_back(file.add(BinaryPlistFixture::ascii("key" + std::to_string(i))));
        pairs.push_back(file.add(BinaryPlistFixture::ascii(std::string(20, 'a' + i % 26))));
    }
    return file.bytes(file.add(file.dictionary(pairs)));
}

}  // namespace

class FileSizeLimitedHostTest : public SandboxTest {};

TEST_F(FileSizeLimitedHostTest, APreferencesRewritePastTheLimitFailsAndTheHostGoesOn) {
    expectInFreshProcess([] {
        const std::string folder = HostProcess::homeFolder() + "/Library/Preferences";
        const std::string file = folder + "/ph.telegra.Telegraph.plist";
        const std::string before = defaultsFile();
        filetree::writeText(file, before);
        {
            // The rewrite needs as much room as the file takes now.
            ScopedFileSizeLimit limit(before.size() / 2);
            defaults()->setInteger(629145600, "maxCacheLimit");
            EXPECT_FALSE(defaults()->synchronize());
            EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 629145600);
        }
        EXPECT_EQ(filetree::readText(file), before);
        EXPECT_EQ(filetree::snapshot(folder).size(), 1u) << "a temporary file was left";
        EXPECT_TRUE(defaults()->synchronize());
        EXPECT_EQ(defaults()->integerForKey("key7"), 0);
        EXPECT_EQ(filetree::snapshot(folder).size(), 1u);
    });
}

TEST_F(FileSizeLimitedHostTest, ALogLinePastTheLimitIsDroppedAndTheHostGoesOn) {
    const std::string log = inHome("Documents/zemryLogs.txt");
    const std::string before = std::string(99, 'x') + "\n";
    filetree::writeText(log, before);
    SubprocessResult run =
        runSubprocess({KELVANE_TWEAK_HOST, "file-size:120", KELVANE_TWEAK_PATH,
                       "log:a line that does not fit in what is left", "sleep:0.5", "path"},
                      {"HOME=" + home()}, 30s);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, log + "\n");
    EXPECT_EQ(filetree::readText(log), before);
}

}  // namespace kelvane
