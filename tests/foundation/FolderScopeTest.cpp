/*
 * Checks that file manager calls by path give the same results whether or not a scope holds the
 * folder "media" open. The fixture makes the folder and, in one of its two variants, opens the
 * scope; the test bodies are the same for both and never mention it except where they nest further
 * scopes. They look at sizes, removals and error texts, and compare what is left on disk.
 */
#include "platform/foundation/FolderScope.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace {

std::shared_ptr<NSFileManager> files() {
    return NSFileManager::defaultManager();
}

}  // namespace

// Every check runs twice: by path alone, and with the folder "media" held open by a scope. The
// outcomes must be the same.
class FolderScopeTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        // The folder is made first because the scope opens it by its path.
        filetree::makeFolder(media);
        if (GetParam()) {
            scope.emplace(media);
        }
    }

    TemporaryFolder root;
    const std::string media = root / "media";
    // Empty in the by-path variant. As the last member it is destroyed first, so the scope ends
    // before `root` does.
    std::optional<FolderScope> scope;
};

TEST_P(FolderScopeTest, AttributesOfEntriesAreTheirOwnAndFailuresNameTheWholePath) {
    filetree::makeFile(media + "/telegram-cloud-document-1", 7'000'000);
    filetree::makeLink(media + "/link", media + "/telegram-cloud-document-1");
    filetree::makeFile(media + "/sub/deeper", 12);
    EXPECT_EQ(files()->attributesOfItemAtPath(media + "/telegram-cloud-document-1")->fileSize,
              7'000'000u);
    // A link reports its own size, the length of the path stored in it, and not the 7,000,000
    // bytes of its target.
    EXPECT_EQ(files()->attributesOfItemAtPath(media + "/link")->fileSize,
              (media + "/telegram-cloud-document-1").size());
    // Lies one folder further down, so it is not a direct entry of the folder that the scope
    // holds.
    EXPECT_EQ(files()->attributesOfItemAtPath(media + "/sub/deeper")->fileSize, 12u);
    auto missing = files()->attributesOfItemAtPath(media + "/missing");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().localizedDescription().find("\u201C" + media + "/missing\u201D"),
              std::string::npos);
    EXPECT_NE(missing.error().localizedDescription().find("No such file or directory"),
              std::string::npos);
}

TEST_P(FolderScopeTest, RemovalTakesFilesLinksAndFoldersButNeverWhatALinkPointsTo) {
    filetree::makeFile(root / "outside/keep", 3);
    filetree::makeFile(media + "/file", 5);
    filetree::makeLink(media + "/link", root / "outside/keep");
    filetree::makeFile(media + "/folder/a/b", 9);
    filetree::makeLink(media + "/folder/to-outside", root / "outside");
    filetree::makeFile(media + "/kept", 1);
    EXPECT_TRUE(files()->removeItemAtPath(media + "/file"));
    EXPECT_TRUE(files()->removeItemAtPath(media + "/link"));
    // Contains a nested file and a link to "outside"; the removal must take the link and leave
    // what lies behind it.
    EXPECT_TRUE(files()->removeItemAtPath(media + "/folder"));
    auto missing = files()->removeItemAtPath(media + "/missing");
    ASSERT_FALSE(missing);
    // The whole path is expected even when the lookup went through the scope, where the last name
    // would have been enough.
    EXPECT_NE(missing.error().localizedDescription().find(media + "/missing"), std::string::npos);
    EXPECT_EQ(filetree::snapshot(root.path()),
              (std::map<std::string, std::string>{{"media", "folder"},
                                                  {"media/kept", "file 1"},
                                                  {"outside", "folder"},
                                                  {"outside/keep", "file 3"}}));
}

TEST_P(FolderScopeTest, AnInnerScopeEndsWithoutDisturbingTheOuterOne) {
    filetree::makeFile(media + "/outer", 4);
    filetree::makeFile(root / "other/inner", 6);
    {
        FolderScope inner(root / "other");
        EXPECT_EQ(files()->attributesOfItemAtPath(root / "other/inner")->fileSize, 6u);
        // The outer folder's entries must stay reachable while another scope is the innermost one.
        EXPECT_EQ(files()->attributesOfItemAtPath(media + "/outer")->fileSize, 4u);
        // A scope for a folder that does not exist must neither throw nor change how other paths
        // are found.
        FolderScope unopenable(root / "missing");
        EXPECT_EQ(files()->attributesOfItemAtPath(media + "/outer")->fileSize, 4u);
    }
    // Both inner scopes have ended here, in reverse order, and paths in either folder must work as
    // before.
    EXPECT_TRUE(files()->removeItemAtPath(media + "/outer"));
    EXPECT_TRUE(files()->removeItemAtPath(root / "other/inner"));
    EXPECT_TRUE(files()->contentsOfDirectoryAtPath(media)->empty());
    EXPECT_TRUE(files()->contentsOfDirectoryAtPath(root / "other")->empty());
}

INSTANTIATE_TEST_SUITE_P(Lookups, FolderScopeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& tested) {
                             // Names the two variants, so that a failure tells at once whether a
                             // scope was open.
                             return tested.param ? "InFolderScope" : "ByPath";
                         });
