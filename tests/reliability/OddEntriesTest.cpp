// The walks over real trees that hold what file tools trip over: names that are not text, special
// files, links that dangle, loop or lead out, folders nested ten thousand deep, entries whose
// paths are longer than the system takes, base paths or account folders that are not plain
// folders, and a deep folder removed with few file descriptors left. Every case checks the whole
// tree afterwards: only purgeable media entries may be gone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "core/AutomaticPurge.h"
#include "core/CacheOperations.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/reliability/BoundedRun.h"
#include "tests/reliability/DescriptorLimit.h"
#include "tests/reliability/OddEntries.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/FreshCachedBasePath.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/TelegramData.h"

namespace kelvane {

using namespace std::chrono_literals;
using Tree = std::map<std::string, std::string>;

namespace {

// A walk that deletes.
struct Walk {
    const char* name;
    void (*run)();
};

const Walk kAutomaticPurge{"AutomaticPurge", [] { autoClearCache(); }};
const Walk kManualPurge{"ManualPurge", [] { CacheOperations().clearCache(); }};
// Deletes nothing; it must still get through every odd tree, and say something.
const Walk kSizeReport{"SizeReport", [] { (void)CacheOperations().reportCacheSize(); }};

// The manual purge's log file, which the snapshots leave out.
const std::string kLogFile = "Documents/zemryLogs.txt";

Tree withoutLog(Tree tree) {
    tree.erase(kLogFile);
    return tree;
}

}  // namespace

class WalkTest : public LogSandboxTest {
  protected:
    // Every account here reaches the limit, so the automatic purge deletes what it may.
    WalkTest() : data(inHome("Documents/telegram-data")) {
        NSUserDefaults::standardUserDefaults()->setInteger(1, "maxCacheLimit");
    }

    // An account whose media folder holds a plain file that is not purgeable, so that its total
    // reaches any small limit. Gives the media folder's path relative to the home folder.
    std::string addAccount(const std::string& account) {
        data.addMedia(account, "ballast", 10);
        return "Documents/telegram-data/" + account + "/postbox/media";
    }
    std::string media(const std::string& account) const { return data.mediaFolder(account); }

    // Runs the walk, bounded, and checks that of everything in the home folder only the
    // purgeable entries of `mediaFolders` (relative to the home folder) are gone.
    void walkAndExpectOnlyPurgeableEntriesGone(const Walk& walk,
                                               const std::vector<std::string>& mediaFolders) {
        Tree before = withoutLog(filetree::snapshot(home()));
        runBounded(walk.name, 60s, walk.run);
        oddentries::expectOnlyPurgeableEntriesGone(before, withoutLog(filetree::snapshot(home())),
                                                   mediaFolders);
    }

    FreshCachedBasePath basePathRecord;
    TelegramData data;
};

class OddEntriesTest : public WalkTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(OddEntriesTest, NamesThatAreNotTextArePurgedOrKeptByTheirPrefixAlone) {
    std::vector<std::string> accounts = oddentries::badNames("account-");
    accounts.push_back("account-plain");
    std::vector<std::string> mediaNames = oddentries::badNames("telegram-cloud-document");
    for (const std::string& name : oddentries::badNames("telegram-cloud-photo-size")) {
        mediaNames.push_back(name);
    }
    for (const std::string& name : oddentries::badNames("kept")) {
        mediaNames.push_back(name);
    }
    std::vector<std::string> mediaFolders;
    for (const std::string& account : accounts) {
        mediaFolders.push_back(addAccount(account));
        for (const std::string& name : mediaNames) {
            data.addMedia(account, name, 3);
        }
    }
    walkAndExpectOnlyPurgeableEntriesGone(GetParam(), mediaFolders);
}

TEST_P(OddEntriesTest, FifosAndSocketsAreNeverOpenedAndNeverBlockTheWalk) {
    std::string account = addAccount("account-1");
    oddentries::makeFifo(media("account-1") + "/telegram-cloud-document-fifo");
    oddentries::makeFifo(media("account-1") + "/kept-fifo");
    filetree::makeSocket(media("account-1") + "/telegram-cloud-photo-size-socket");
    filetree::makeSocket(media("account-1") + "/kept-socket");
    data.addMedia("account-1", "telegram-cloud-document-after", 3);
    // Accounts whose postbox or media folder is a FIFO or a socket.
    oddentries::makeFifo(data.accountFolder("account-fifo-postbox") + "/postbox");
    oddentries::makeFifo(data.accountFolder("account-fifo-media") + "/postbox/media");
    filetree::makeSocket(data.accountFolder("account-socket-media") + "/postbox/media");
    std::string last = addAccount("account-zzz");
    data.addMedia("account-zzz", "telegram-cloud-document-1", 3);
    walkAndExpectOnlyPurgeableEntriesGone(GetParam(), {account, last});
}

TEST_P(OddEntriesTest, LinksAreRemovedAsLinksAndNeverFollowed) {
    std::string account = addAccount("account-1");
    std::string folder = media("account-1");
    filetree::makeFile(inHome("outside/telegram-cloud-document-outside"), 7);
    filetree::makeFile(inHome("outside/kept"), 7);
    filetree::makeLink(folder + "/telegram-cloud-document-to-folder", inHome("outside"));
    filetree::makeLink(folder + "/telegram-cloud-document-to-file",
                       inHome("outside/telegram-cloud-document-outside"));
    filetree::makeLink(folder + "/telegram-cloud-document-relative", "../../../../../outside");
    filetree::makeLink(folder + "/kept-to-folder", inHome("outside"));
    filetree::makeLink(folder + "/telegram-cloud-document-dangling", inHome("missing"));
    filetree::makeLink(folder + "/kept-dangling", inHome("missing"));
    filetree::makeLink(folder + "/telegram-cloud-document-loop-a",
                       folder + "/telegram-cloud-document-loop-b");
    filetree::makeLink(folder + "/telegram-cloud-document-loop-b",
                       folder + "/telegram-cloud-document-loop-a");
    filetree::makeLink(folder + "/kept-self", folder + "/kept-self");
    // Accounts whose postbox or media folder is a dangling or looping link.
    filetree::makeLink(data.accountFolder("account-loop") + "/postbox",
                       data.accountFolder("account-loop") + "/postbox");
    filetree::makeLink(data.accountFolder("account-dangling") + "/postbox/media",
                       inHome("missing"));
    walkAndExpectOnlyPurgeableEntriesGone(GetParam(), {account});
}

TEST_P(OddEntriesTest, APurgeableFolderTenThousandLevelsDeepGoesWithEverythingInIt) {
    addAccount("account-1");
    std::string deep = media("account-1") + "/telegram-cloud-document-deep";
    std::string kept = media("account-1") + "/kept-deep";
    oddentries::makeDeepFolder(deep, 10000);
    oddentries::makeDeepFolder(kept, 10000);
    runBounded(GetParam().name, 90s, GetParam().run);
    EXPECT_FALSE(filetree::exists(deep));
    EXPECT_TRUE(filetree::exists(kept + "/d/d/d"));
    // The kept tree is deeper than the temporary folder's own clean-up can go.
    EXPECT_TRUE(NSFileManager::defaultManager()->removeItemAtPath(kept));
}

TEST_P(OddEntriesTest, APurgeableFolderOfFiftyThousandFoldersGoesWithEverythingInIt) {
    addAccount("account-1");
    const std::string wide = media("account-1") + "/telegram-cloud-document-wide";
    oddentries::makeWideFolder(wide, 50000);
    // Each subfolder is entered and removed in turn; a removal that read its folder's listing
    // again from the start after each one would take minutes here.
    runBounded(GetParam().name, 45s, GetParam().run);
    EXPECT_FALSE(filetree::exists(wide));
    EXPECT_TRUE(filetree::exists(media("account-1") + "/ballast"));
}

TEST_P(OddEntriesTest, ALinkedAccountFolderIsWalkedThroughButStays) {
    std::string elsewhere = inHome("elsewhere/postbox/media");
    filetree::makeFile(elsewhere + "/telegram-cloud-document-1", 10);
    filetree::makeFile(elsewhere + "/kept", 10);
    filetree::makeLink(data.accountFolder("account-linked"), inHome("elsewhere"));
    filetree::makeLink(data.accountFolder("account-dangling"), inHome("missing"));
    filetree::makeLink(data.accountFolder("account-loop"), data.accountFolder("account-loop"));
    std::string account = addAccount("account-plain");
    data.addMedia("account-plain", "telegram-cloud-document-1", 3);
    walkAndExpectOnlyPurgeableEntriesGone(GetParam(), {account, "elsewhere/postbox/media"});
}

struct BasePathCase {
    const char* name;
    void (*make)(const std::string& basePath, const std::string& home);
};

class OddBasePathTest : public WalkTest,
                        public ::testing::WithParamInterface<std::tuple<Walk, BasePathCase>> {
  protected:
    const Walk& walk() const { return std::get<0>(GetParam()); }
};

TEST_P(OddBasePathTest, ABasePathThatIsNoFolderEndsTheWalkWithNothingTouched) {
    // A real account beside it, so that a walk that went anywhere would find something to do.
    TelegramData elsewhere(inHome("real-data"));
    elsewhere.addMedia("account-1", "telegram-cloud-document-1", 10);
    std::get<1>(GetParam()).make(data.basePath(), home());
    Tree before = withoutLog(filetree::snapshot(home()));
    runBounded(walk().name, 60s, walk().run);
    EXPECT_EQ(withoutLog(filetree::snapshot(home())), before);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, OddBasePathTest,
    ::testing::Combine(
        ::testing::Values(kAutomaticPurge, kManualPurge, kSizeReport),
        ::testing::Values(
            BasePathCase{"File", [](const std::string& base,
                                    const std::string&) { filetree::makeFile(base, 10); }},
            BasePathCase{"LinkToAFile",
                         [](const std::string& base, const std::string& home) {
                             filetree::makeFile(home + "/real-data/account-1/postbox/media/f", 1);
                             filetree::makeLink(base,
                                                home + "/real-data/account-1/postbox/media/f");
                         }},
            BasePathCase{
                "DanglingLink",
                [](const std::string& base,
                   const std::string& home) { filetree::makeLink(base, home + "/missing"); }},
            BasePathCase{"LoopingLink", [](const std::string& base,
                                           const std::string&) { filetree::makeLink(base, base); }},
            BasePathCase{"Fifo", [](const std::string& base,
                                    const std::string&) { oddentries::makeFifo(base); }})),
    [](const auto& tested) {
        return std::string(std::get<0>(tested.param).name) + "_" + std::get<1>(tested.param).name;
    });

TEST_P(OddEntriesTest, ABasePathThatIsALinkToADataFolderIsWalkedThroughButStays) {
    TelegramData real(inHome("real-data"));
    real.addMedia("account-1", "ballast", 10);
    real.addMedia("account-1", "telegram-cloud-document-1", 10);
    filetree::makeLink(data.basePath(), inHome("real-data"));
    walkAndExpectOnlyPurgeableEntriesGone(GetParam(), {"real-data/account-1/postbox/media"});
}

INSTANTIATE_TEST_SUITE_P(Walks, OddEntriesTest, ::testing::Values(kAutomaticPurge), CaseName());

class LongPathTest : public WalkTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(LongPathTest, APurgeableFolderWhosePathIsLongerThanPathMaxGoesLikeAnyOther) {
    // A home folder so deep that the paths of its media folder's entries are longer than any
    // path the system takes, while the data folder itself can still be found by its path.
    const std::string top = inHome(std::string(250, 'h'));
    std::string deepHome = top;
    for (int level = 1; level < 15; ++level) {
        deepHome += "/" + std::string(250, 'h');
    }
    HostProcessDescription host = HostProcess::current();
    host.homeFolder = deepHome;
    describeHost(host);
    TelegramData deep(deepHome + "/Documents/telegram-data");
    const std::string account = "account-" + std::string(247, 'a');
    const std::string media = deep.addAccount(account);
    ASSERT_LT(media.size(), static_cast<std::size_t>(PATH_MAX));
    const std::string folder = "telegram-cloud-document-" + std::string(231, 'f');
    const std::string file = "telegram-cloud-photo-size-" + std::string(229, 'p');
    const std::string kept = "kept-" + std::string(250, 'k');
    ASSERT_GT(media.size() + 1 + folder.size(), static_cast<std::size_t>(PATH_MAX));

    int mediaFd = ::open(media.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(mediaFd, 0);
    ASSERT_EQ(::mkdirat(mediaFd, folder.c_str(), 0755), 0);
    // The kept file alone is over the default limit, which this home's defaults leave in force.
    for (const auto& [name, size] :
         {std::pair{folder + "/inner", 10}, {file, 10}, {kept, 200 << 20}}) {
        int fd = ::openat(mediaFd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    runBounded(GetParam().name, 60s, GetParam().run);
    struct stat status;
    EXPECT_NE(::fstatat(mediaFd, folder.c_str(), &status, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_NE(::fstatat(mediaFd, file.c_str(), &status, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(::fstatat(mediaFd, kept.c_str(), &status, AT_SYMLINK_NOFOLLOW), 0);
    ::close(mediaFd);
    // The temporary folder's own clean-up walks paths, which this tree is too deep for.
    EXPECT_TRUE(NSFileManager::defaultManager()->removeItemAtPath(top));
}

INSTANTIATE_TEST_SUITE_P(Walks, LongPathTest, ::testing::Values(kAutomaticPurge, kManualPurge),
                         CaseName());

class FewDescriptorsTest : public WalkTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(FewDescriptorsTest, APurgeableFolderDeeperThanTheDescriptorsLeftGoesWithEverythingInIt) {
    const std::string account = addAccount("account-1");
    const std::string deep = media("account-1") + "/telegram-cloud-document-deep";
    oddentries::makeDeepFolder(deep, 60);
    // A branch halfway down, entered again after the removal has climbed back to it.
    std::string halfway = deep;
    for (int level = 0; level < 30; ++level) {
        halfway += "/d";
    }
    oddentries::makeDeepFolder(halfway + "/branch", 40);
    oddentries::makeDeepFolder(media("account-1") + "/kept-deep", 60);
    data.addMedia("account-1", "telegram-cloud-photo-size-after", 3);
    const Tree before = withoutLog(filetree::snapshot(home()));

    {
        // Enough for the walk's own folders, the log's file, three for the removal and what the
        // sanitizers take meanwhile; fewer than the folders the removal holds open when it can.
        ScopedSpareDescriptors spare(14);
        runBounded(GetParam().name, 60s, GetParam().run);
    }

    oddentries::expectOnlyPurgeableEntriesGone(before, withoutLog(filetree::snapshot(home())),
                                               {account});
}

INSTANTIATE_TEST_SUITE_P(Walks, FewDescriptorsTest,
                         ::testing::Values(kAutomaticPurge, kManualPurge), CaseName());

}  // namespace kelvane
