/*
 * Checks two functions that work on path text: one joins a path and a component, the other gives
 * the last name in a path. The joins run from a table through one parameterized test.
 */
#include "platform/foundation/NSStringPath.h"

#include <gtest/gtest.h>

namespace kelvane {

struct JoinCase {
    const char* path;
    const char* component;
    const char* joined;
};

class AppendingPathComponentTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(AppendingPathComponentTest, JoinsWithOneSeparator) {
    EXPECT_EQ(stringByAppendingPathComponent(GetParam().path, GetParam().component),
              GetParam().joined);
}

// The result is tidied as a whole: doubled slashes inside either part shrink to one and a trailing
// slash goes. An empty side adds no separator, so "" with "tmp" stays relative.
INSTANTIATE_TEST_SUITE_P(
    Paths, AppendingPathComponentTest,
    ::testing::Values(JoinCase{"/home/user", "Documents", "/home/user/Documents"},
                      JoinCase{"/home/user/", "Documents", "/home/user/Documents"},
                      JoinCase{"/home/user", "/Documents", "/home/user/Documents"},
                      JoinCase{"/home/user", "Documents/telegram-data",
                               "/home/user/Documents/telegram-data"},
                      JoinCase{"/home/user", "Documents/", "/home/user/Documents"},
                      JoinCase{"/home//user", "a//b", "/home/user/a/b"},
                      JoinCase{"/", "tmp", "/tmp"}, JoinCase{"", "tmp", "tmp"},
                      JoinCase{"/tmp", "", "/tmp"}));

TEST(LastPathComponentTest, GivesTheFinalName) {
    EXPECT_EQ(lastPathComponent("/a/b/telegram-cloud-1"), "telegram-cloud-1");
    // A trailing slash is ignored, so the name before it counts; the root has no name and gives
    // itself.
    EXPECT_EQ(lastPathComponent("/a/b/"), "b");
    EXPECT_EQ(lastPathComponent("name"), "name");
    EXPECT_EQ(lastPathComponent("/"), "/");
}

}  // namespace kelvane
