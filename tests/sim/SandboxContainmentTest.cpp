// The app and the tweak keep to the sandbox: a decoy home folder (the HOME of the process)
// holding telegram-data over the limit, and the temporary folder, stay as they were through the
// whole flow.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/sim/SimHarness.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/TelegramData.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

struct ContainmentCase {
    std::string name;
    bool ownHome;  // --home, else the demo sandbox in the temporary folder
};

class SandboxContainmentTest : public ::testing::TestWithParam<ContainmentCase> {};

}  // namespace

TEST_P(SandboxContainmentTest, NothingOutsideTheSandboxChanges) {
    TemporaryFolder outside;
    const std::string decoy = outside / "decoy-home";
    const std::string temporary = outside / "tmp";
    TelegramData data(decoy + "/Documents/telegram-data");
    // 200,000,010 bytes with the next file, well above the default limit of 104857600. If the
    // tweak took its home from HOME, its purge would have something to delete here and the
    // snapshot would differ.
    data.addMedia("account-1", "telegram-cloud-document-2-1", 200'000'000);
    data.addMedia("account-1", "telegram-cloud-photo-size-1-2-y", 10);
    filetree::makeFolder(temporary);
    // A sibling of the decoy and of the temporary folder, so the changes that the flow is meant to
    // make touch neither of the places checked below.
    const std::string home = outside / "sandbox";
    // Without a home of its own the run gets no --home argument, and the app makes a demo sandbox
    // under TMPDIR instead.
    if (GetParam().ownHome) {
        ASSERT_EQ(runSim({"--make-demo", home}, "").exitCode, 0);
    }
    // Taken after all the preparation, so that only the run itself can account for a difference.
    const auto decoyBefore = filetree::snapshot(decoy);

    std::vector<std::string> arguments;
    if (GetParam().ownHome) {
        arguments = {"--home", home};
    }
    SubprocessResult run = runSim(arguments,
                                  "press 4 1.2\n"
                                  "expect Kelvane\n"
                                  "tap 104.9 MB ▾\n"
                                  "tap 209.7 MB\n"
                                  "expect 209.7 MB ▾\n"
                                  "tap Clear Cache\n"
                                  "tap OK\n"
                                  "expect-log Deleted:\n"
                                  "tap Check Debug Logs\n"
                                  "expect Deleted:\n",
                                  {"HOME=" + decoy, "TMPDIR=" + temporary});

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(filetree::snapshot(decoy), decoyBefore);
    std::size_t madeInTemporary = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
        EXPECT_TRUE(entry.path().filename().string().starts_with("kelvane-demo-")) << entry.path();
        ++madeInTemporary;
    }
    // With --home the temporary folder must stay empty. Without it, the one demo sandbox is the
    // only thing allowed there, and the loop has already checked its name.
    EXPECT_EQ(madeInTemporary, GetParam().ownHome ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SandboxContainmentTest,
                         ::testing::Values(ContainmentCase{"GivenHome", true},
                                           ContainmentCase{"DemoSandbox", false}),
                         CaseName());

}  // namespace kelvane
