// Hosts whose address space is limited (RLIMIT_AS), with a crafted defaults file that packs as
// many objects as the binary format allows: the automatic purge reads the cache limit from it.
// Where the read fits, the purge goes on as usual; where it cannot, the pass ends there and
// removes nothing. Either way the host goes on, and so does the log.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/PackedPlists.h"
#include "tests/support/SandboxTest.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TelegramData.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

struct AddressSpaceCase {
    std::string name;
    std::size_t file;          // bytes of the defaults file
    std::size_t addressSpace;  // bytes the host may map
    bool purged;               // the read fits, and the purge removes the file over the limit
};

class AddressSpaceLimitedHostTest : public SandboxTest,
                                    public ::testing::WithParamInterface<AddressSpaceCase> {};

}  // namespace

TEST_P(AddressSpaceLimitedHostTest, TheHostGoesOnAndThePurgeEndsWhereItRunsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than any limit leaves";
#endif
    const AddressSpaceCase& tested = GetParam();
    TelegramData data(inHome("Documents/telegram-data"));
    data.addMedia("account-1", "telegram-cloud-document-1-1", 150'000'000);
    // The host is tweak_host: its defaults are named after it.
    filetree::writeText(inHome("Library/Preferences/tweak_host.plist"),
                        packedBinaryPlist(tested.file));
    const std::string media = data.mediaFolder("account-1");
    // The purge is due 2 seconds after loading; a line logged after it must still arrive.
    SubprocessResult run =
        runSubprocess({KELVANE_TWEAK_HOST, "address-space:" + std::to_string(tested.addressSpace),
                       KELVANE_TWEAK_PATH, "sleep:3", "log:after the purge", "await-log:1", "path"},
                      {"HOME=" + home()}, 30s);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, inHome("Documents/zemryLogs.txt") + "\n");
    EXPECT_EQ(filetree::exists(media + "/telegram-cloud-document-1-1"), !tested.purged);
}

INSTANTIATE_TEST_SUITE_P(Limits, AddressSpaceLimitedHostTest,
                         ::testing::Values(
                             // The host of the report: 120 MB, and eight MiB of one-byte objects.
                             AddressSpaceCase{"TheReadFits", 8 * kMiB, 120 * kMiB, true},
                             // Sixteen MiB of them, as large as a defaults file is read, take more
                             // than the host may map in all.
                             AddressSpaceCase{"TheReadCannotFit", 16 * kMiB - 64, 45 * kMiB,
                                              false}),
                         CaseName());

}  // namespace kelvane
