#include "platform/foundation/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/SandboxTest.h"

class HostProcessTest : public SandboxTest {};

TEST_F(HostProcessTest, ADescriptionSetByTheHostIsWhatThePlatformAnswers) {
    EXPECT_EQ(NSHomeDirectory(), home());
    EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "ph.telegra.Telegraph");
}

TEST_F(HostProcessTest, WithoutADescriptionTheEnvironmentAndExecutableAnswer) {
    describeHost({});
    const char* environmentHome = std::getenv("HOME");
    EXPECT_EQ(NSHomeDirectory(), environmentHome != nullptr ? environmentHome : "");
    EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "foundation_tests");
}

TEST_F(HostProcessTest, GroupContainersAreLookedUpByIdentifier) {
    HostProcessDescription description = HostProcess::current();
    description.applicationGroups = {"group.a", "group.b"};
    description.groupContainers = {{"group.b", inHome("containers/b")}};
    describeHost(description);
    auto files = NSFileManager::defaultManager();
    EXPECT_FALSE(files->containerURLForSecurityApplicationGroupIdentifier("group.a"));
    auto container = files->containerURLForSecurityApplicationGroupIdentifier("group.b");
    ASSERT_TRUE(container);
    EXPECT_EQ(container->path(), inHome("containers/b"));
}
