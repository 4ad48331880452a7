#include "platform/foundation/NSUserDefaults.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"

namespace {

std::shared_ptr<NSUserDefaults> defaults() {
    return NSUserDefaults::standardUserDefaults();
}

}  // namespace

class NSUserDefaultsTest : public SandboxTest {
  protected:
    std::string preferences() const {
        return inHome("Library/Preferences/ph.telegra.Telegraph.plist");
    }
};

TEST_F(NSUserDefaultsTest, NothingStoredReadsAsZero) {
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 0);
}

TEST_F(NSUserDefaultsTest, AWrittenIntegerIsInABinaryPropertyListFile) {
    defaults()->setInteger(314572800, "maxCacheLimit");
    EXPECT_TRUE(defaults()->synchronize());
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 314572800);
    std::string bytes = filetree::readText(preferences());
    EXPECT_TRUE(bytes.starts_with("bplist00"));
    EXPECT_NE(bytes.find("maxCacheLimit"), std::string::npos);
}

TEST_F(NSUserDefaultsTest, ExtremeValuesRoundTrip) {
    for (int64_t value : {int64_t{-1}, int64_t{-104857600}, INT64_MIN, INT64_MAX, int64_t{0}}) {
        defaults()->setInteger(value, "maxCacheLimit");
        EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), value);
    }
}

TEST_F(NSUserDefaultsTest, AWriteKeepsEveryKeyItDidNotWrite) {
    filetree::writeText(preferences(), R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>theme</key>
	<string>night</string>
	<key>launches</key>
	<integer>12</integer>
	<key>nested</key>
	<dict><key>inner</key><true/></dict>
</dict>
</plist>
)");
    defaults()->setInteger(209715200, "maxCacheLimit");
    EXPECT_EQ(defaults()->integerForKey("launches"), 12);
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 209715200);
    std::string bytes = filetree::readText(preferences());
    EXPECT_NE(bytes.find("night"), std::string::npos);
    EXPECT_NE(bytes.find("inner"), std::string::npos);
}

struct BadFileCase {
    const char* name;
    const char* contents;  // nullptr: the path is a folder
};

class UnreadableDefaultsTest : public NSUserDefaultsTest,
                               public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(UnreadableDefaultsTest, ReadsAsNothingStored) {
    if (GetParam().contents == nullptr) {
        filetree::makeFolder(preferences());
    } else {
        filetree::writeText(preferences(), GetParam().contents);
    }
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableDefaultsTest,
    ::testing::Values(BadFileCase{"Empty", ""}, BadFileCase{"Garbage", "\x01\x02 not a plist"},
                      BadFileCase{"Truncated",
                                  "<?xml version=\"1.0\"?><plist><dict><key>maxCacheLimit</key>"
                                  "<integer>5"},
                      BadFileCase{"NotADictionary",
                                  "<plist><array><integer>1</integer></array>"
                                  "</plist>"},
                      BadFileCase{"Folder", nullptr}),
    CaseName());

TEST_F(NSUserDefaultsTest, AValueThatCannotBeWrittenLivesInMemoryUntilAWriteSucceeds) {
    defaults()->setInteger(1, "kept");
    ASSERT_TRUE(defaults()->synchronize());
    // The file's place is taken by a folder: nothing can be written there.
    std::string moved = preferences() + ".moved";
    ASSERT_EQ(std::rename(preferences().c_str(), moved.c_str()), 0);
    filetree::makeFolder(preferences() + "/blocker");
    defaults()->setInteger(2, "maxCacheLimit");
    EXPECT_FALSE(defaults()->synchronize());
    EXPECT_FALSE(defaults()->synchronize());  // still only in memory
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 2);
    EXPECT_EQ(defaults()->integerForKey("kept"), 0);  // the file in the place is not readable
    std::filesystem::remove_all(preferences());
    ASSERT_EQ(std::rename(moved.c_str(), preferences().c_str()), 0);
    EXPECT_TRUE(defaults()->synchronize());
    std::string bytes = filetree::readText(preferences());
    EXPECT_NE(bytes.find("kept"), std::string::npos);
    EXPECT_NE(bytes.find("maxCacheLimit"), std::string::npos);
}

TEST_F(NSUserDefaultsTest, ConcurrentWritersNeverLoseEachOthersKeys) {
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i) {
        writers.emplace_back([i] {
            for (int round = 0; round < 20; ++round) {
                defaults()->setInteger(round, "key" + std::to_string(i));
                (void)defaults()->integerForKey("maxCacheLimit");
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(defaults()->integerForKey("key" + std::to_string(i)), 19);
    }
}

TEST_F(NSUserDefaultsTest, EachHomeHasItsOwnDefaults) {
    defaults()->setInteger(734003200, "maxCacheLimit");
    TemporaryFolder otherHome;
    HostProcessDescription other = HostProcess::current();
    other.homeFolder = otherHome.path();
    describeHost(other);
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 0);
}
