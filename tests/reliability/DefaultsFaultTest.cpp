// The user defaults against files that are cut off, special or unreadable, and against writes
// that fail: the stored limit reads as nothing stored, nothing blocks or crashes, no file that
// could not be read whole is replaced, and a value set stays visible in memory.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "tests/reliability/BoundedRun.h"
#include "tests/reliability/FileSizeLimit.h"
#include "tests/reliability/OddEntries.h"
#include "tests/support/BinaryPlistFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/DefaultsSandbox.h"
#include "tests/support/FreshProcess.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// The text ends with a line break after the closing tag. The cut-off test relies on it: cutting
// just that byte gives the one shortened file that is still whole.
constexpr const char* kLimitAndThemeXML = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>maxCacheLimit</key>
	<integer>314572800</integer>
	<key>theme</key>
	<string>night</string>
</dict>
</plist>
)";

// A dictionary of the limit and one other key, as XML or binary property-list bytes.
std::string propertyList(bool binary) {
    if (!binary) {
        return kLimitAndThemeXML;
    }
    BinaryPlistFixture file;
    // Items in a braced list are evaluated from left to right, so the objects are added, and their
    // numbers listed, as key, value, key, value, the order in which the dictionary takes them.
    const std::vector<uint64_t> pairs = {
        file.add(BinaryPlistFixture::ascii("maxCacheLimit")),
        file.add(BinaryPlistFixture::integer(314572800)),
        file.add(BinaryPlistFixture::ascii("theme")),
        file.add(BinaryPlistFixture::ascii("night")),
    };
    return file.bytes(file.add(file.dictionary(pairs)));
}

// A folder made read-only for this process while it lives, with every folder in it: by their
// modes when the process is not root; as root, whom modes do not stop, by a read-only bind mount
// in a mount namespace of the process's own, which nothing outside sees.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
        if (::geteuid() != 0) {
            // Mode 0555 still allows listing and entering the folders but not creating, renaming
            // or removing anything in them. The files keep their own modes.
            made_ = setFolderModes(0555);
            return;
        }
        // The order matters, and the first failure ends the chain with made_ false. The process
        // gets its own mount namespace, and its mounts are made private so that later ones do not
        // spread outside. The folder is then bound onto itself, because read-only is set on a
        // mount and not on a folder. A plain bind ignores the read-only flag, hence the separate
        // remount.
        made_ = ::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                        nullptr) == 0;
    }
    ~ReadOnlyFolder() {
        // Undoes whichever way the constructor took, so the effective user must not change while
        // the object lives. As root, the detaching unmount works even while something in the
        // folder is still open.
        if (::geteuid() != 0) {
            setFolderModes(0755);
        } else {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
    }
    // A copy's destructor would make the folder writable again while the original still counts on
    // it.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // The constructor reports failure only here, so check this before relying on the folder being
    // read-only.
    bool made() const { return made_; }

    // Whether a process like this one can make one: tried in a child that ends at once.
    static bool possible() {
        // Changing the modes of one's own folders takes no privilege.
        if (::geteuid() != 0) {
            return true;
        }
        // Unsharing would move the calling process itself into a new namespace, so a child tries
        // it. The child leaves through _exit, which runs no exit handlers and does not flush the
        // output buffers copied from the parent.
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
        }
        int status = 0;
        // A failed fork and a child ended by a signal both count as no. Only the unsharing is
        // tried, not the mounts, so made() still has to be checked afterwards.
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

  private:
    bool setFolderModes(mode_t mode) const {
        std::error_code failed;
        // The iterator below gives what is inside the folder but not the folder itself, so that
        // one is changed first.
        bool set = ::chmod(path_.c_str(), mode) == 0;
        // If the folder cannot be opened, the error is stored, the loop runs zero times and the
        // result is false.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, failed)) {
            // is_directory() follows links, so without the second check a link to a folder
            // elsewhere would have that folder's mode changed.
            if (entry.is_directory() && !entry.is_symlink()) {
                // The chmod stands before the && so that the remaining folders are still changed
                // after one has failed.
                set = ::chmod(entry.path().c_str(), mode) == 0 && set;
            }
        }
        return set && !failed;
    }

    std::string path_;
    bool made_ = false;
};

}  // namespace

class DefaultsFaultTest : public DefaultsSandboxTest {};

TEST_F(DefaultsFaultTest, AFileCutOffAtAnyByteIsNeverRewritten) {
    int prefixes = 0;
    // XML goes first and ends with a round that reads the limit from a whole file. The first
    // binary cut must then read 0, which shows that a limit seen a round earlier does not linger.
    for (bool binary : {false, true}) {
        const std::string whole = propertyList(binary);
        // XML stays whole when only white space after the closing tag is cut.
        const std::size_t complete = binary ? whole.size() : whole.rfind("</plist>") + 8;
        // Length 0 is left out, since an empty file counts as an empty dictionary and not as a cut
        // one. The closing tag has 8 characters and one line break follows it, so for XML only the
        // last length, size - 1, reaches the else branch below; for binary none does.
        for (std::size_t length = 1; length < whole.size(); ++length) {
            SCOPED_TRACE((binary ? "binary cut at " : "XML cut at ") + std::to_string(length));
            const std::string cut = whole.substr(0, length);
            filetree::writeText(preferences(), cut);
            // The limit is read before anything is set, and the value set next goes under another
            // key, so this result comes from the file alone.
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
                // After the rewrite the limit must still be there beside the newly written key.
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
    // What integerForKey() must give; 0 also stands for a value that has no integer meaning.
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

// Fractions are dropped, not rounded: 209715200.9 gives 209715200. A real outside the 64-bit range
// gives 0 and not the nearest limit; 9223372036854775808 is 2^63, one past the largest value.
// Strings are read as numbers where they are one, so "314572800" counts and "lots" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Values, DefaultsValueTest,
    ::testing::Values(StoredValueCase{"Integer", "<integer>209715200</integer>", 209715200},
                      StoredValueCase{"Negative", "<integer>-1</integer>", -1},
                      StoredValueCase{"PlusSign", "<integer>+209715200</integer>", 209715200},
                      StoredValueCase{"RealWithPlusSign", "<real>+209715200.9</real>", 209715200},
                      StoredValueCase{"RealWithTwoSigns", "<real>+-1</real>", 0},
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
    // Taken once the odd entry exists, so the comparison at the end covers both its replacement
    // and any file left beside it.
    const std::map<std::string, std::string> before = filetree::snapshot(preferencesFolder());
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here, so a careless read would hang the whole test run.
    runBounded("reading the defaults", 30s, [] {
        EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 0);
        defaults()->setInteger(209715200, "maxCacheLimit");
        EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 209715200);
    });
    EXPECT_FALSE(defaults()->synchronize());
    EXPECT_EQ(filetree::snapshot(preferencesFolder()), before);
}

// The looping link names itself, so following it never reaches a file. /proc/self/mem can be
// opened, but reading from its start fails because nothing is mapped at address 0. The folder
// holds another one, so it is not empty.
INSTANTIATE_TEST_SUITE_P(
    Files, SpecialDefaultsFileTest,
    ::testing::Values(
        SpecialFileCase{"Fifo", [](const std::string& path) { oddentries::makeFifo(path); }},
        SpecialFileCase{"Socket", [](const std::string& path) { filetree::makeSocket(path); }},
        SpecialFileCase{"LoopingLink",
                        [](const std::string& path) { filetree::makeLink(path, path); }},
        // A regular file whose reading fails with an I/O error.
        SpecialFileCase{
            "UnreadableFile",
            [](const std::string& path) { filetree::makeLink(path, "/proc/self/mem"); }},
        SpecialFileCase{"Folder",
                        [](const std::string& path) { filetree::makeFolder(path + "/inside"); }}),
    CaseName());

TEST_F(DefaultsFaultTest, AFileLargerThanAnyDefaultsDomainIsNeitherReadNorReplaced) {
    // Sparse: it takes no room on the disk, but reading it whole would take 8 GiB of memory.
    constexpr uint64_t kHuge = uint64_t{8} << 30;
    filetree::makeFile(preferences(), kHuge);
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 0);
    defaults()->setInteger(209715200, "maxCacheLimit");
    EXPECT_FALSE(defaults()->synchronize());
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 209715200);
    // The snapshot describes a regular file by its size, here 8589934592 bytes, so checking it
    // does not need the contents.
    EXPECT_EQ(filetree::snapshot(preferencesFolder()).at("ph.telegra.Telegraph.plist"),
              "file " + std::to_string(kHuge));
}

TEST_F(DefaultsFaultTest, ALinkInTheFilesPlaceIsReadThroughButNeverReplaced) {
    const std::string target = inHome("elsewhere.plist");
    filetree::writeText(target, propertyList(true));
    filetree::makeLink(preferences(), target);
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 314572800);
    defaults()->setInteger(209715200, "maxCacheLimit");
    // Renaming a new file over the path would put a regular file where the link was and leave the
    // target with the old values, so the write is refused. The link and its target are both
    // checked below.
    EXPECT_FALSE(defaults()->synchronize());
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 209715200);
    EXPECT_EQ(filetree::snapshot(preferencesFolder()).at("ph.telegra.Telegraph.plist"),
              "link -> " + target);
    EXPECT_EQ(filetree::readText(target), propertyList(true));
}

TEST_F(DefaultsFaultTest, AWriteThatRunsOutOfSpaceKeepsTheOldFileWholeAndTheValueInMemory) {
    filetree::writeText(preferences(), propertyList(false));
    const std::string before = filetree::readText(preferences());
    {
        // Every write past a few bytes fails, as on a full disk.
        ScopedFileSizeLimit almostFull(16);
        defaults()->setInteger(104857600 * 3, "maxCacheLimit");
        defaults()->setInteger(1, "another");
        // Attempted while the size limit is in force; the block then ends so that the checks and
        // the second attempt run without it.
        EXPECT_FALSE(defaults()->synchronize());
    }
    EXPECT_EQ(filetree::readText(preferences()), before);
    // The values set stay in memory, and no temporary file is left behind.
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 104857600 * 3);
    // This key was never in the file, so the 1 can only come from memory.
    EXPECT_EQ(defaults()->integerForKey("another"), 1);
    EXPECT_EQ(itemsBesideTheFile(), 0u);
    // Once there is room again, they are written, with the keys that were there.
    EXPECT_TRUE(defaults()->synchronize());
    // "night" is plain ASCII in XML and in binary alike, so the search works whichever format the
    // file is written in.
    EXPECT_NE(filetree::readText(preferences()).find("night"), std::string::npos);
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 104857600 * 3);
}

TEST_F(DefaultsFaultTest, AWriteWithNoPlaceForThePreferencesFolderFailsAndKeepsTheValueInMemory) {
    // With a regular file named Library, the folder Library/Preferences cannot be created. The
    // file must not be removed to make room, as the last check shows.
    filetree::writeText(inHome("Library"), "a file where the folder should be");
    defaults()->setInteger(209715200, "maxCacheLimit");
    EXPECT_FALSE(defaults()->synchronize());
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 209715200);
    EXPECT_EQ(filetree::readText(inHome("Library")), "a file where the folder should be");
}

TEST_F(DefaultsFaultTest, AReadOnlyHomeKeepsTheValueInMemoryAndTheFileAsItWas) {
    if (!ReadOnlyFolder::possible()) {
        GTEST_SKIP() << "this process can make no folder read-only for itself";
    }
    // The mount namespace entered as root stays with the process until it ends, so this runs in a
    // process of its own and leaves later tests unaffected.
    expectInFreshProcess([] {
        const std::string home = HostProcess::homeFolder();
        const std::string file = home + "/Library/Preferences/ph.telegra.Telegraph.plist";
        filetree::writeText(file, propertyList(true));
        // The file itself is made writable for its owner, so that what stops the write is the
        // read-only folder and not the file's mode.
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        const std::map<std::string, std::string> before = filetree::snapshot(home);
        ReadOnlyFolder readOnly(home);
        // possible() tried only the unsharing, so a mount may still have failed; without this
        // check the write below could succeed on an ordinary folder.
        ASSERT_TRUE(readOnly.made());

        EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 314572800);
        defaults()->setInteger(629145600, "maxCacheLimit");
        EXPECT_FALSE(defaults()->synchronize());
        EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 629145600);
        EXPECT_EQ(filetree::readText(file), propertyList(true));
        // Comparing the whole home also shows that no temporary file or new folder appeared
        // anywhere in it.
        EXPECT_EQ(filetree::snapshot(home), before);
    });
}

}  // namespace kelvane
