#include "core/DataFolderDiscovery.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/FaultInjectingFileManager.h"
#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"

namespace kelvane {

namespace {

// Where a discovery case puts items: under the home folder, or in the app-group container.
constexpr const char* kContainer = "container:";

// One row of the table. An item marked as lying in the container is created on disk in any case,
// but the search can reach it only if hasContainer registers that container with the host.
struct DiscoveryCase {
    const char* name;
    std::vector<std::string> folders;  // relative to home, or kContainer + relative
    std::vector<std::string> files;
    bool hasContainer;
    BasePathResult::Kind kind;
    std::string found;  // relative like the items
    // Tells a search that stopped at a Documents candidate from one that had to ask the host for
    // the container.
    bool containerLookedUp;
};

}  // namespace

class DataFolderDiscoveryTest : public SandboxTest,
                                public ::testing::WithParamInterface<DiscoveryCase> {
  protected:
    // "container:telegram-data" becomes group-container/telegram-data under the home folder; an
    // item without the marker is simply placed under home.
    std::string resolve(const std::string& item) const {
        if (item.starts_with(kContainer)) {
            return inHome("group-container/" + item.substr(std::string(kContainer).size()));
        }
        return inHome(item);
    }

    // Registering and creating the container are separate steps: the host description names the
    // path, and the folder is made afterwards. It holds no data of its own, which is what the
    // ContainerWithoutData case needs.
    void useContainer() {
        HostProcessDescription host = HostProcess::current();
        host.groupContainers["group.ph.telegra.Telegraph"] = inHome("group-container");
        describeHost(host);
        filetree::makeFolder(inHome("group-container"));
    }
};

TEST_P(DataFolderDiscoveryTest, TakesTheFirstCandidateThatExists) {
    const DiscoveryCase& c = GetParam();
    for (const std::string& folder : c.folders) {
        filetree::makeFolder(resolve(folder));
    }
    for (const std::string& file : c.files) {
        filetree::makeFile(resolve(file));
    }
    if (c.hasContainer) {
        useContainer();
    }
    // No fault is set; the manager serves only as a call counter and has to be in place before the
    // search starts.
    ScopedFaultInjection counting;
    BasePathResult result = findBasePath();
    EXPECT_EQ(result.kind, c.kind);
    // An empty entry must stay empty, as resolve("") would give a path below home and not the
    // empty path of a failed search.
    EXPECT_EQ(result.path, c.found.empty() ? "" : resolve(c.found));
    EXPECT_EQ(counting.manager().count(FaultInjectingFileManager::Call::Container) > 0,
              c.containerLookedUp);
}

// The rows fix the order of the candidates. SecondBeforeThird creates its folders in the opposite
// order, so creation time cannot decide. The spellings differ only in letter case, which needs a
// case-sensitive file system; elsewhere "APPGROUP" would match too. Without a result, the kind
// says whether the container was missing or merely had no data in it.
INSTANTIATE_TEST_SUITE_P(
    Candidates, DataFolderDiscoveryTest,
    ::testing::Values(
        DiscoveryCase{"DocumentsWinsOverTheContainer",
                      {"Documents/telegram-data", "container:telegram-data"},
                      {},
                      true,
                      BasePathResult::Kind::Found,
                      "Documents/telegram-data",
                      false},
        DiscoveryCase{"OnlyTheFourthSpelling",
                      {"Documents/appGroup/telegram-data"},
                      {},
                      true,
                      BasePathResult::Kind::Found,
                      "Documents/appGroup/telegram-data",
                      false},
        DiscoveryCase{"SecondBeforeThird",
                      {"Documents/appgroup/telegram-data", "Documents/AppGroup/telegram-data"},
                      {},
                      false,
                      BasePathResult::Kind::Found,
                      "Documents/AppGroup/telegram-data",
                      false},
        DiscoveryCase{"WrongLetterCaseIsNotACandidate",
                      {"Documents/APPGROUP/telegram-data"},
                      {},
                      false,
                      BasePathResult::Kind::NoAppGroupContainer,
                      "",
                      true},
        DiscoveryCase{"NothingAndNoContainer",
                      {},
                      {},
                      false,
                      BasePathResult::Kind::NoAppGroupContainer,
                      "",
                      true},
        DiscoveryCase{
            "ContainerWithoutData", {}, {}, true, BasePathResult::Kind::NoDataFolder, "", true},
        DiscoveryCase{"ContainerData",
                      {"container:telegram-data"},
                      {},
                      true,
                      BasePathResult::Kind::Found,
                      "container:telegram-data",
                      true},
        DiscoveryCase{"AFileIsFoundToo",
                      {},
                      {"Documents/telegram-data"},
                      true,
                      BasePathResult::Kind::Found,
                      "Documents/telegram-data",
                      false}),
    CaseName());

class DataFolderRediscoveryTest : public SandboxTest {};

TEST_F(DataFolderRediscoveryTest, EveryRunLooksAgain) {
    // The failed first run must not be remembered: the folder made right after it has to be found
    // by the second.
    EXPECT_EQ(findBasePath(), BasePathResult::noAppGroupContainer());
    filetree::makeFolder(inHome("Documents/telegram-data"));
    EXPECT_EQ(findBasePath(), BasePathResult::found(inHome("Documents/telegram-data")));
}

TEST_F(DataFolderRediscoveryTest, ADanglingLinkIsNoCandidate) {
    // The link exists but its target does not, so the existence check has to follow links and turn
    // this candidate down.
    filetree::makeLink(inHome("Documents/telegram-data"), inHome("nowhere"));
    EXPECT_EQ(findBasePath(), BasePathResult::noAppGroupContainer());
}

TEST_F(DataFolderRediscoveryTest, TheGroupIsNamedAfterTheBundleIdentifier) {
    HostProcessDescription host = HostProcess::current();
    host.bundleIdentifier = "org.example.other";
    // Both containers are registered and both hold data, so only the group name built from the
    // bundle identifier can decide between them.
    host.groupContainers["group.ph.telegra.Telegraph"] = inHome("wrong");
    host.groupContainers["group.org.example.other"] = inHome("right");
    describeHost(host);
    filetree::makeFolder(inHome("wrong/telegram-data"));
    filetree::makeFolder(inHome("right/telegram-data"));
    EXPECT_EQ(findBasePath(), BasePathResult::found(inHome("right/telegram-data")));
}

}  // namespace kelvane
