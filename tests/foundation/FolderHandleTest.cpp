// The file manager's folder-relative calls: a folder opened once is listed, and its entries are
// asked about, entered and removed, relative to it, wherever the folder is now; error texts still
// name the path the folder was reached by.

#include "platform/foundation/FolderHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/ActingUser.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/UnlistedUser.h"

namespace kelvane {

using Tree = std::map<std::string, std::string>;

namespace {

std::shared_ptr<NSFileManager> files() {
    return NSFileManager::defaultManager();
}

// Works on its own copy of the list. A folder gives its names in no particular order, so listings
// are sorted before they are compared.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

bool mentions(const NSError& error, const std::string& text) {
    return error.localizedDescription().find(text) != std::string::npos;
}

}  // namespace

class FolderHandleTest : public ::testing::Test {
  protected:
    // Uses EXPECT because a gtest ASSERT returns without a value and so cannot stand in a function
    // that returns a handle.
    FolderHandle open(const std::string& path) {
        auto folder = files()->openFolderAtPath(path);
        EXPECT_TRUE(folder) << path;
        return std::move(folder.value());
    }

    // Declared before media, whose initializer reads it; members are initialized in the order they
    // are declared. The media folder itself is not made here, so each test has to create it, or
    // something below it, before opening it.
    TemporaryFolder root;
    const std::string media = root / "media";
};

TEST_F(FolderHandleTest, AnOpenedFolderIsWorkedOnWhereverItIsNowNeverThroughWhatTookItsPlace) {
    filetree::makeFile(media + "/file", 5);
    filetree::makeFile(media + "/sub/inner", 7);
    // The decoy repeats the names with ten times the sizes, 50 for 5 and 70 for 7, and has one
    // entry more. A call that went by the path again would therefore give itself away by a size or
    // by decoy-only.
    filetree::makeFile(root / "decoy/file", 50);
    filetree::makeFile(root / "decoy/sub/inner", 70);
    filetree::makeFile(root / "decoy/decoy-only", 1);
    const FolderHandle folder = open(media);
    // The folder moves away and a link to the decoy takes its place.
    ASSERT_EQ(std::rename(media.c_str(), (root / "moved").c_str()), 0);
    filetree::makeLink(media, root / "decoy");
    const Tree decoy = filetree::snapshot(root / "decoy");

    EXPECT_EQ(sorted(files()->contentsOfFolder(folder).value()),
              (std::vector<std::string>{"file", "sub"}));
    EXPECT_EQ(files()->attributesOfItemInFolder(folder, "file")->fileSize, 5u);
    EXPECT_FALSE(files()->fileExistsInFolder(folder, "decoy-only"));
    auto sub = files()->openSubfolder(folder, "sub");
    ASSERT_TRUE(sub);
    // The subfolder's path is put together from the text its parent was opened with, so it still
    // says media although the folder now lies at moved.
    EXPECT_EQ(sub->path(), media + "/sub");
    EXPECT_EQ(files()->attributesOfItemInFolder(*sub, "inner")->fileSize, 7u);
    EXPECT_TRUE(files()->removeItemInFolder(folder, "file"));
    EXPECT_TRUE(files()->removeItemInFolder(folder, "sub"));
    // Texts name the path the folder was reached by.
    auto missing = files()->removeItemInFolder(folder, "file");
    ASSERT_FALSE(missing);
    // The curly quotes on both sides make sure that the text holds the whole path and not just a
    // part of a longer one.
    EXPECT_TRUE(mentions(missing.error(), "\u201C" + media + "/file\u201D"))
        << missing.error().localizedDescription();

    // The two removals must have emptied the folder at its new place. An unchanged decoy alone
    // would not show that anything was removed.
    EXPECT_TRUE(filetree::snapshot(root / "moved").empty());
    EXPECT_EQ(filetree::snapshot(root / "decoy"), decoy);
}

TEST_F(FolderHandleTest, ASubfolderIsReachedThroughALinkMetWhenItIsOpened) {
    filetree::makeFile(root / "elsewhere/inside", 3);
    filetree::makeLink(media + "/linked", root / "elsewhere");
    filetree::makeLink(media + "/dangling", root / "missing");
    filetree::makeFile(media + "/plain");
    const FolderHandle folder = open(media);
    // Opening follows the link, so the listing shows what lies in elsewhere. When following fails,
    // the error names the link's own path and not the target it points to.
    auto linked = files()->openSubfolder(folder, "linked");
    ASSERT_TRUE(linked);
    EXPECT_EQ(files()->contentsOfFolder(*linked).value(), std::vector<std::string>{"inside"});
    auto dangling = files()->openSubfolder(folder, "dangling");
    ASSERT_FALSE(dangling);
    EXPECT_TRUE(mentions(dangling.error(), media + "/dangling"));
    EXPECT_TRUE(mentions(dangling.error(), "No such file or directory"));
    auto plain = files()->openSubfolder(folder, "plain");
    ASSERT_FALSE(plain);
    EXPECT_TRUE(mentions(plain.error(), "Not a directory"));
    EXPECT_FALSE(files()->openFolderAtPath(media + "/plain"));
}

TEST_F(FolderHandleTest, ExistenceFollowsLinksAndAttributesNeverDo) {
    filetree::makeFile(media + "/file", 9);
    filetree::makeFolder(media + "/folder");
    filetree::makeLink(media + "/good", media + "/file");
    filetree::makeLink(media + "/dangling", root / "missing");
    const FolderHandle folder = open(media);
    for (const char* present : {"file", "folder", "good"}) {
        EXPECT_TRUE(files()->fileExistsInFolder(folder, present)) << present;
    }
    // The dangling link has an entry in the folder but counts as absent, since existence asks
    // about the target. The attributes below are still found for the same name.
    for (const char* absent : {"dangling", "missing"}) {
        EXPECT_FALSE(files()->fileExistsInFolder(folder, absent)) << absent;
    }
    // The size of a symbolic link is the length of the target text it stores. A link to
    // /tmp/x/media/file would measure 17, while following it would give the 9 bytes of the file.
    EXPECT_EQ(files()->attributesOfItemInFolder(folder, "good")->fileSize,
              (media + "/file").size());
    EXPECT_EQ(files()->attributesOfItemInFolder(folder, "dangling")->fileSize,
              (root / "missing").size());
    auto missing = files()->attributesOfItemInFolder(folder, "missing");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(mentions(missing.error(), "\u201C" + media + "/missing\u201D"));
    EXPECT_TRUE(mentions(missing.error(), "No such file or directory"));
}

TEST_F(FolderHandleTest, NamesThatWouldLeaveTheFolderAreRefused) {
    filetree::makeFile(root / "beside", 1);
    filetree::makeFile(media + "/a/b", 1);
    const FolderHandle folder = open(media);
    const Tree before = filetree::snapshot(root.path());
    // The first three names stand for nothing, the folder itself and its parent. The last two lead
    // to files that do exist, so their refusal has to come from the form of the name and not from
    // a missing entry.
    for (const char* name : {"", ".", "..", "a/b", "../beside"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(files()->fileExistsInFolder(folder, name));
        EXPECT_FALSE(files()->attributesOfItemInFolder(folder, name));
        EXPECT_FALSE(files()->openSubfolder(folder, name));
        auto removed = files()->removeItemInFolder(folder, name);
        ASSERT_FALSE(removed);
        EXPECT_TRUE(mentions(removed.error(), "Invalid argument"));
    }
    // Compares the whole root and not just media, since a removal that got through could have hit
    // beside or the folder itself.
    EXPECT_EQ(filetree::snapshot(root.path()), before);
}

TEST_F(FolderHandleTest, BatchesTogetherGiveEveryNameOnceAndTheListingCanStopEarly) {
    // Long names, so that the kernel hands them over in several batches.
    std::set<std::string> made;
    for (int i = 0; i < 8000; ++i) {
        // A name has 24 characters of prefix, one to four digits and 60 of padding, so 85 to 88 in
        // all. With 8000 of them the listing runs to roughly 700 KB.
        const std::string name =
            "telegram-cloud-document-" + std::to_string(i) + std::string(60, 'x');
        filetree::makeFile(media + "/" + name);
        made.insert(name);
    }
    const FolderHandle folder = open(media);
    // A multiset keeps repeated names. The set built from it below shows that none is missing, and
    // the equal sizes then show that none came twice.
    std::multiset<std::string> listed;
    int batches = 0;
    ASSERT_TRUE(files()->contentsOfFolderInBatches(folder, [&](std::span<const EntryName> names) {
        ++batches;
        for (const EntryName& name : names) {
            // The byte just past the end must be a terminator that size() does not count, so that
            // c_str() can be handed to calls that take C strings.
            EXPECT_EQ(name.c_str()[name.size()], '\0');
            listed.insert(std::string(name.view()));
        }
        return true;
    }));
    EXPECT_GT(batches, 1);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), made);
    EXPECT_EQ(listed.size(), made.size());

    int seen = 0;
    // Returning false ends the listing, which still counts as a success. The count above showed
    // more than one batch for this folder, so seeing just one proves that it stopped.
    ASSERT_TRUE(files()->contentsOfFolderInBatches(folder, [&](std::span<const EntryName>) {
        ++seen;
        return false;
    }));
    EXPECT_EQ(seen, 1);
}

TEST_F(FolderHandleTest, AFolderRemovedMeanwhileCannotBeListed) {
    filetree::makeFolder(media);
    const FolderHandle folder = open(media);
    // The open handle outlives the folder's name. Listing it has to fail with an error, because an
    // empty list would look like a folder that is there and has nothing in it.
    ASSERT_EQ(::rmdir(media.c_str()), 0);
    auto names = files()->contentsOfFolder(folder);
    ASSERT_FALSE(names);
    EXPECT_TRUE(mentions(names.error(), "\u201C" + media + "\u201D"));
}

TEST_F(FolderHandleTest, RemovalTakesFilesLinksAndFoldersButNeverWhatALinkPointsTo) {
    filetree::makeFile(root / "outside/keep", 3);
    filetree::makeFile(media + "/file", 5);
    filetree::makeLink(media + "/link", root / "outside/keep");
    filetree::makeFile(media + "/folder/a/b", 9);
    // Links to the outside folder are met at two depths: this one while a tree is being removed,
    // the next as the named item itself. In both cases only the link may go, which is why
    // outside/keep must still be there with its 3 bytes.
    filetree::makeLink(media + "/folder/to-outside", root / "outside");
    filetree::makeLink(media + "/to-outside", root / "outside");
    filetree::makeFile(media + "/kept", 1);
    const FolderHandle folder = open(media);
    for (const char* name : {"file", "link", "folder", "to-outside"}) {
        EXPECT_TRUE(files()->removeItemInFolder(folder, name)) << name;
    }
    EXPECT_EQ(filetree::snapshot(root.path()), (Tree{{"media", "folder"},
                                                     {"media/kept", "file 1"},
                                                     {"outside", "folder"},
                                                     {"outside/keep", "file 3"}}));
}

TEST_F(FolderHandleTest, AFolderWhosePathIsLongerThanTheSystemTakesIsWorkedOnThroughItsHandle) {
    // Folders of 200-character names, opened one within the other: the deepest one's path is
    // far longer than PATH_MAX, which no by-path call accepts.
    const std::string step(200, 's');
    filetree::makeFolder(media);
    std::optional<FolderHandle> folder = open(media);
    // Each round adds 201 characters, a slash and the 200-character name. Where PATH_MAX is 4096,
    // as on Linux, at most 21 rounds take the path past it. Only the short name is handed to the
    // system, so no single call meets the limit.
    while (folder->path().size() <= PATH_MAX) {
        ASSERT_EQ(::mkdirat(folder->descriptor(), step.c_str(), 0755), 0);
        auto child = files()->openSubfolder(*folder, step);
        ASSERT_TRUE(child);
        // Replaces the parent's handle with the child's. The child does not need its parent to
        // stay open, so only one level is held after each round.
        folder.emplace(std::move(*child));
    }
    ASSERT_EQ(::mkdirat(folder->descriptor(), "telegram-cloud-document-1", 0755), 0);
    int file = ::openat(folder->descriptor(), "telegram-cloud-document-1/inner",
                        O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    // The by-path call reports the folder as absent because its path is too long to be looked up.
    // The handle finds the same folder on the next line.
    EXPECT_FALSE(files()->fileExistsAtPath(folder->pathOf("telegram-cloud-document-1")));
    EXPECT_TRUE(files()->fileExistsInFolder(*folder, "telegram-cloud-document-1"));
    EXPECT_TRUE(files()->attributesOfItemInFolder(*folder, "telegram-cloud-document-1"));
    EXPECT_TRUE(files()->removeItemInFolder(*folder, "telegram-cloud-document-1"));
    EXPECT_TRUE(files()->contentsOfFolder(*folder)->empty());
    // The chain goes with its top folder, whose own path is short.
    EXPECT_TRUE(files()->removeItemAtPath(media));
}

namespace {

// What the by-path calls give for a folder and its entries, made with plain POSIX calls.
struct ByPath {
    std::optional<std::vector<std::string>> names;  // none when it cannot be listed
    bool entryExists;
    bool entryMeasured;
    bool subfolderReached;

    static ByPath of(const std::string& folder) {
        ByPath seen{};
        if (DIR* listing = ::opendir(folder.c_str())) {
            // Set as soon as the folder opens, before any entry is read, so that an empty folder
            // gives an empty list and only an unreadable one gives none.
            seen.names.emplace();
            while (const dirent* entry = ::readdir(listing)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") {
                    seen.names->push_back(name);
                }
            }
            ::closedir(listing);
        }
        struct stat status;
        seen.entryExists = ::access((folder + "/file").c_str(), F_OK) == 0;
        seen.entryMeasured = ::lstat((folder + "/file").c_str(), &status) == 0;
        // The mode is read only after stat has succeeded, as status holds nothing usable
        // otherwise.
        seen.subfolderReached =
            ::stat((folder + "/sub").c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        return seen;
    }
};

}  // namespace

TEST_F(FolderHandleTest, AHandleNeedsWhatThePathNeedsAndNoMoreWhateverTheFoldersMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can act as a user the database does not know";
    }
    const std::optional<uid_t> user = unlistedUserId();
    ASSERT_TRUE(user.has_value());
    filetree::makeFile(media + "/file", 4);
    filetree::makeFolder(media + "/sub");
    // Root passes permission checks whatever the mode says, so the tree goes to an ordinary user
    // whom the modes below do bind.
    handTreeTo(root.path(), *user);
    // Read but not search, search but not read, neither, and both for comparison.
    for (mode_t mode : {0444, 0111, 0000, 0555, 0333}) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
        SCOPED_TRACE(std::string("mode ") + octal);
        ASSERT_EQ(::chmod(media.c_str(), mode), 0);
        // Lives for one round, so it is gone again before the next round changes the mode.
        ScopedActingUser host(*user);
        ASSERT_TRUE(host.acting());
        // Taken as the same user and under the same mode as the calls below, so the system's own
        // answers are the yardstick and no table of expected results has to be kept.
        const ByPath expected = ByPath::of(media);
        auto folder = files()->openFolderAtPath(media);
        // Opening must succeed in every mode, even 0000, because it needs rights on the folders
        // above and not on this one. What is not permitted shows only in the calls made through
        // the handle.
        ASSERT_TRUE(folder) << folder.error().localizedDescription();
        auto names = files()->contentsOfFolder(*folder);
        EXPECT_EQ(names.has_value(), expected.names.has_value());
        // A mismatch between having names and having none was already reported above. The contents
        // can be compared only when both sides have them.
        if (names && expected.names) {
            EXPECT_EQ(sorted(*names), sorted(*expected.names));
        }
        if (!names) {
            EXPECT_TRUE(mentions(names.error(), "Permission denied"));
        }
        EXPECT_EQ(files()->fileExistsInFolder(*folder, "file"), expected.entryExists);
        EXPECT_EQ(files()->attributesOfItemInFolder(*folder, "file").has_value(),
                  expected.entryMeasured);
        EXPECT_EQ(files()->openSubfolder(*folder, "sub").has_value(), expected.subfolderReached);
        EXPECT_EQ(files()->contentsOfDirectoryAtPath(media).has_value(),
                  expected.names.has_value());
    }
}

}  // namespace kelvane
