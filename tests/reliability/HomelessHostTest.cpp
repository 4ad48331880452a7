// A host process without a usable home folder: HOME unset, empty or relative, and no entry in the
// user database for its user. Its working folder holds a data folder over the cache limit and a
// Documents folder. The tweak finds no data folder there and purges nothing, its log goes
// nowhere, and the host goes on.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TelegramData.h"
#include "tests/support/UnlistedUser.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

struct HomeCase {
    std::string name;
    std::string home;  // how the host's environment sets HOME; a bare "HOME" leaves it out
};

class HomelessHostTest : public SandboxTest, public ::testing::WithParamInterface<HomeCase> {
  protected:
    HomelessHostTest() : data(inHome("work/Documents/telegram-data")) {
        data.addMedia("account-1", "telegram-cloud-document-1-1", 150'000'000);
        data.addMedia("account-1", "telegram-cloud-photo-size-1-2-y", 10);
    }

    TelegramData data;
};

TEST_P(HomelessHostTest, TheTweakTouchesNothingInTheWorkingFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run a process as a user the database does not know";
    }
    const std::optional<uid_t> user = unlistedUserId();
    ASSERT_TRUE(user.has_value());
    // The host's user owns everything here, so that nothing but the tweak's rules keeps it.
    handTreeTo(home(), *user);
    const std::map<std::string, std::string> before = filetree::snapshot(home());

    // The purge is due 2 seconds after loading; the host asks for the log path after it too.
    SubprocessResult run = runSubprocess(
        {KELVANE_TWEAK_HOST, "user:" + std::to_string(*user), "cd:" + inHome("work"),
         KELVANE_TWEAK_PATH, "path", "log:Deleted: telegram-cloud-document-1-1", "sleep:3", "path"},
        {GetParam().home}, 30s);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, "/dev/null/Documents/zemryLogs.txt\n/dev/null/Documents/zemryLogs.txt\n");
    EXPECT_EQ(filetree::snapshot(home()), before);
}

INSTANTIATE_TEST_SUITE_P(Environments, HomelessHostTest,
                         ::testing::Values(HomeCase{"NoHome", "HOME"},
                                           HomeCase{"EmptyHome", "HOME="},
                                           HomeCase{"DotHome", "HOME=."},
                                           HomeCase{"RelativeHome", "HOME=../work"}),
                         CaseName());

}  // namespace

}  // namespace kelvane
