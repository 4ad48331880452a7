/*
 * Checks where the home folder, the bundle identifier and the group containers come from: the
 * description set for the process or, when that is empty, the environment, the user database and
 * the executable. The tests change the process-wide description and then ask the platform calls,
 * so what was set last decides the answer. The home folder cases also change HOME and sometimes
 * the user, and each of them runs in a fresh process to keep that from the other tests.
 */
#include "platform/foundation/HostProcess.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "tests/support/CaseName.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/SandboxTest.h"
#include "tests/support/UnlistedUser.h"

namespace kelvane {

class HostProcessTest : public SandboxTest {};

TEST_F(HostProcessTest, ADescriptionSetByTheHostIsWhatThePlatformAnswers) {
    EXPECT_EQ(NSHomeDirectory(), home());
    EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "ph.telegra.Telegraph");
}

TEST_F(HostProcessTest, WithoutADescriptionTheEnvironmentAndExecutableAnswer) {
    describeHost({});
    const char* environmentHome = std::getenv("HOME");
    // HOME is compared only when it is absolute, since the surroundings of the test run may leave
    // it unset or relative. HomeFolderTest sets those cases up itself.
    if (environmentHome != nullptr && environmentHome[0] == '/') {
        EXPECT_EQ(NSHomeDirectory(), environmentHome);
    }
    EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "foundation_tests");
}

namespace {

// The user database's home folder for the process's user, or the folder that stands for none.
std::string userDatabaseHome() {
    // The lookup gives null for a user without an entry, so the pointers are tested before the
    // first character is read. An entry whose folder is not absolute counts as none.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/' ? entry->pw_dir
                                                                                   : "/dev/null";
}

struct HomeCase {
    std::string name;
    std::optional<std::string> environmentHome;  // none: HOME is not set
    bool unlistedUser;                           // runs as a user the database does not know
    std::optional<std::string> expected;         // none: the user database's answer
};

class HomeFolderTest : public ::testing::TestWithParam<HomeCase> {};

}  // namespace

// Each case in a fresh process, with its own environment and user.
TEST_P(HomeFolderTest, IsAlwaysAnAbsolutePath) {
    const HomeCase& tested = GetParam();
    if (tested.unlistedUser && ::geteuid() != 0) {
        GTEST_SKIP() << "only root can run a process as a user the database does not know";
    }
    expectInFreshProcess([&tested] {
        // Read before the description is cleared on the next line, since handTreeTo still needs
        // this path further down.
        const std::string sandbox = HostProcess::current().homeFolder.value();
        HostProcess::set({});
        if (tested.unlistedUser) {
            const std::optional<uid_t> user = unlistedUserId();
            ASSERT_TRUE(user.has_value());
            handTreeTo(sandbox, *user);
            ASSERT_TRUE(becomeUser(*user));
        }
        if (tested.environmentHome) {
            ASSERT_EQ(::setenv("HOME", tested.environmentHome->c_str(), 1), 0);
        } else {
            ASSERT_EQ(::unsetenv("HOME"), 0);
        }
        // The user database is asked here, after any change of user, so the answer is for the user
        // the process now runs as.
        EXPECT_EQ(NSHomeDirectory(), tested.expected.value_or(userDatabaseHome()));
    });
}

// EmptyHome sets HOME to an empty string while NoHome removes it, and both must end at the user
// database. The unlisted cases without a usable HOME expect /dev/null outright, as that user has
// no entry to fall back on.
INSTANTIATE_TEST_SUITE_P(
    Environments, HomeFolderTest,
    ::testing::Values(HomeCase{"AbsoluteHome", "/home/someone", false, "/home/someone"},
                      HomeCase{"NoHome", std::nullopt, false, std::nullopt},
                      HomeCase{"EmptyHome", "", false, std::nullopt},
                      HomeCase{"DotHome", ".", false, std::nullopt},
                      HomeCase{"RelativeHome", "home/someone", false, std::nullopt},
                      HomeCase{"AbsoluteHomeOfAnUnlistedUser", "/home/someone", true,
                               "/home/someone"},
                      HomeCase{"NoHomeAndNoUserEntry", std::nullopt, true, "/dev/null"},
                      HomeCase{"RelativeHomeAndNoUserEntry", ".", true, "/dev/null"}),
    CaseName());

TEST_F(HostProcessTest, ADescribedHomeThatIsNotAbsoluteIsNoHome) {
    HostProcessDescription description = HostProcess::current();
    // A relative folder in the description does not fall back to HOME or the user database, as an
    // empty description does. The answer is /dev/null at once.
    description.homeFolder = "relative/home";
    describeHost(description);
    EXPECT_EQ(NSHomeDirectory(), "/dev/null");
}

TEST_F(HostProcessTest, GroupContainersAreLookedUpByIdentifier) {
    HostProcessDescription description = HostProcess::current();
    description.applicationGroups = {"group.a", "group.b"};
    // Only group.b gets a container. Being listed in applicationGroups is not enough, so the
    // lookup for group.a must come back empty.
    description.groupContainers = {{"group.b", inHome("containers/b")}};
    describeHost(description);
    auto files = NSFileManager::defaultManager();
    EXPECT_FALSE(files->containerURLForSecurityApplicationGroupIdentifier("group.a"));
    auto container = files->containerURLForSecurityApplicationGroupIdentifier("group.b");
    ASSERT_TRUE(container);
    EXPECT_EQ(container->path(), inHome("containers/b"));
}

}  // namespace kelvane
