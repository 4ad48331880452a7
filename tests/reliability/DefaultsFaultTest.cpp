// The user defaults against files that are cut off, corrupt, special or unreadable, and against
// writes that fail: the stored limit reads as nothing stored, nothing blocks or crashes, and no
// key that could be read is lost.

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>

#include "platform/foundation/NSUserDefaults.h"
#include "tests/reliability/BoundedRun.h"
#include "tests/reliability/FileSizeLimit.h"
#include "tests/reliability/OddEntries.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"

using namespace std::chrono_literals;

namespace {

std::shared_ptr<NSUserDefaults> defaults() {
    return NSUserDefaults::standardUserDefaults();
}

// A dictionary of the limit and one other key, as XML or binary property list bytes.
std::string propertyList(bool binary) {
    plist_t dictionary = plist_new_dict();
    plist_dict_set_item(dictionary, "maxCacheLimit", plist_new_uint(314572800));
    plist_dict_set_item(dictionary, "theme", plist_new_string("night"));
    char* bytes = nullptr;
    uint32_t length = 0;
    if (binary) {
        plist_to_bin(dictionary, &bytes, &length);
    } else {
        plist_to_xml(dictionary, &bytes, &length);
    }
    std::string result(bytes, length);
    std::free(bytes);
    plist_free(dictionary);
    return result;
}

}  // namespace

class DefaultsFaultTest : public SandboxTest {
  protected:
    std::string preferences() const {
        return inHome("Library/Preferences/ph.telegra.Telegraph.plist");
    }
    std::string preferencesFolder() const { return inHome("Library/Preferences"); }
};

TEST_F(DefaultsFaultTest, AFileCutOffAtAnyByteIsNeverRewritten) {
    int prefixes = 0;
    for (bool binary : {false, true}) {
        const std::string whole = propertyList(binary);
        // XML stays whole when only white space after the closing tag is cut.
        const std::size_t complete = binary ? whole.size() : whole.rfind("</plist>") + 8;
        for (std::size_t length = 1; length < whole.size(); ++length) {
            SCOPED_TRACE((binary ? "binary cut at " : "XML cut at ") + std::to_string(length));
            const std::string cut = whole.substr(0, length);
            filetree::writeText(preferences(), cut);
            const int64_t read = defaults()->integerForKey("maxCacheLimit");
            defaults()->setInteger(209715200, "other");
            EXPECT_EQ(defaults()->integerForKey("other"), 209715200);
            if (length < complete) {
                EXPECT_EQ(read, 0);
                EXPECT_FALSE(defaults()->synchronize());
                EXPECT_EQ(filetree::readText(preferences()), cut);
            } else {
                EXPECT_EQ(read, 314572800);
                EXPECT_TRUE(defaults()->synchronize());
                EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 314572800);
            }
            ++prefixes;
        }
    }
    std::printf("cut-off defaults files tried: %d\n", prefixes);
}

struct StoredValueCase {
    const char* name;
    const char* value;  // the XML element stored under maxCacheLimit
    int64_t read;
};

class DefaultsValueTest : public DefaultsFaultTest,
                          public ::testing::WithParamInterface<StoredValueCase> {};

TEST_P(DefaultsValueTest, OnlyValuesWithAnIntegerMeaningReadAsOne) {
    filetree::writeText(preferences(),
                        std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                    "<key>maxCacheLimit</key>") +
                            GetParam().value + "</dict></plist>");
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DefaultsValueTest,
    ::testing::Values(StoredValueCase{"Integer", "<integer>209715200</integer>", 209715200},
                      StoredValueCase{"Negative", "<integer>-1</integer>", -1},
                      StoredValueCase{"Real", "<real>209715200.9</real>", 209715200},
                      StoredValueCase{"HugeReal", "<real>1e300</real>", 0},
                      StoredValueCase{"HugeNegativeReal", "<real>-1e300</real>", 0},
                      StoredValueCase{"JustBeyondTheRange", "<real>9223372036854775808</real>", 0},
                      StoredValueCase{"NotANumber", "<real>nan</real>", 0},
                      StoredValueCase{"Infinity", "<real>inf</real>", 0},
                      StoredValueCase{"True", "<true/>", 1},
                      StoredValueCase{"String", "<string>314572800</string>", 314572800},
                      StoredValueCase{"Text", "<string>lots</string>", 0},
                      StoredValueCase{"Data", "<data>AAAA</data>", 0},
                      StoredValueCase{"Dictionary", "<dict/>", 0}),
    CaseName());

struct SpecialFileCase {
    const char* name;
    void (*make)(const std::string& path);
};

class SpecialDefaultsFileTest : public DefaultsFaultTest,
                                public ::testing::WithParamInterface<SpecialFileCase> {};

TEST_P(SpecialDefaultsFileTest, ReadsAsNothingStoredWithoutBlockingAndIsNeverReplaced) {
    GetParam().make(preferences());
    const std::map<std::string, std::string> before = filetree::snapshot(preferencesFolder());
    runBounded("reading the defaults", 30s, [] {
        EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 0);
        defaults()->setInteger(209715200, "maxCacheLimit");
        EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 209715200);
    });
    EXPECT_FALSE(defaults()->synchronize());
    EXPECT_EQ(filetree::snapshot(preferencesFolder()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SpecialDefaultsFileTest,
    ::testing::Values(
        SpecialFileCase{"Fifo", [](const std::string& path) { oddentries::makeFifo(path); }},
        SpecialFileCase{"Socket", [](const std::string& path) { oddentries::makeSocket(path); }},
        SpecialFileCase{"LoopingLink",
                        [](const std::string& path) { filetree::makeLink(path, path); }},
        // A regular file whose reading fails with an I/O error.
        SpecialFileCase{
            "UnreadableFile",
            [](const std::string& path) { filetree::makeLink(path, "/proc/self/mem"); }},
        SpecialFileCase{"Folder",
                        [](const std::string& path) { filetree::makeFolder(path + "/inside"); }}),
    CaseName());

TEST_F(DefaultsFaultTest, AWriteThatRunsOutOfSpaceKeepsTheOldFileWholeAndTheValueInMemory) {
    filetree::writeText(preferences(), propertyList(false));
    const std::string before = filetree::readText(preferences());
    {
        // Every write past a few bytes fails, as on a full disk.
        ScopedFileSizeLimit almostFull(16);
        defaults()->setInteger(104857600 * 3, "maxCacheLimit");
        defaults()->setInteger(1, "another");
        EXPECT_FALSE(defaults()->synchronize());
    }
    EXPECT_EQ(filetree::readText(preferences()), before);
    // The values set stay in memory, and no temporary file is left behind.
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 104857600 * 3);
    EXPECT_EQ(defaults()->integerForKey("another"), 1);
    EXPECT_EQ(filetree::snapshot(preferencesFolder()).size(), 1u);
    // Once there is room again, they are written, with the keys that were there.
    EXPECT_TRUE(defaults()->synchronize());
    EXPECT_NE(filetree::readText(preferences()).find("night"), std::string::npos);
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 104857600 * 3);
}

TEST_F(DefaultsFaultTest, AWriteWithNoPlaceForThePreferencesFolderFailsAndKeepsTheValueInMemory) {
    filetree::writeText(inHome("Library"), "a file where the folder should be");
    defaults()->setInteger(209715200, "maxCacheLimit");
    EXPECT_FALSE(defaults()->synchronize());
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 209715200);
    EXPECT_EQ(filetree::readText(inHome("Library")), "a file where the folder should be");
}
