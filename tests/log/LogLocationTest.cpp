#include "log/LogLocation.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "log/DiagnosticLog.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

// Sends standard error, where the system log goes, into a file for the life of the object.
class CapturedStandardError {
  public:
    // Member initializers run before this body, so saved_ already holds the original stream when
    // descriptor 2 is redirected.
    CapturedStandardError() {
        const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(file, 0);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    // Puts the original stream back before closing its duplicate. folder_ is destroyed only after
    // this body, so the redirection has ended by then.
    ~CapturedStandardError() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would share the saved_ descriptor, and both destructors would close it.
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    std::string text() const { return filetree::readText(path_); }

  private:
    // Declared first because path_ is built from it.
    TemporaryFolder folder_;
    std::string path_ = folder_ / "stderr.txt";
    // Has to be taken before the redirection; a later duplicate would refer to the capture file,
    // and the destructor would restore that.
    int saved_ = ::dup(STDERR_FILENO);
};

// The regular files below `root`, by relative path.
std::vector<std::string> filesBelow(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& [path, kind] : filetree::snapshot(root)) {
        // Compares only the start of the kind, so a kind with more text after "file" still counts,
        // while folders are left out.
        if (kind.starts_with("file")) {
            files.push_back(path);
        }
    }
    return files;
}

class LogLocationTest : public LogSandboxTest {
  protected:
    // The host's application groups, with a container folder (relative to the home) for some.
    void describeGroups(const std::vector<std::string>& groups,
                        const std::map<std::string, std::string>& containers,
                        const std::string& bundleIdentifier = "ph.telegra.Telegraph") {
        HostProcessDescription host;
        host.homeFolder = home();
        host.bundleIdentifier = bundleIdentifier;
        host.applicationGroups = groups;
        // A group absent from `containers` gets no entry here, which is how a case expresses a
        // group without a container.
        for (const auto& [group, folder] : containers) {
            host.groupContainers[group] = inHome(folder);
        }
        describeHost(host);
    }
};

struct LocationCase {
    std::string name;
    std::vector<std::string> groups;
    std::map<std::string, std::string> containers;  // group -> folder relative to the home
    // When false, the host still names the containers, but their folders are not made on disk
    // beforehand.
    bool containersExist;
    std::string bundleIdentifier;
    std::string expected;  // the log file, relative to the home
};

class LogLocationCaseTest : public LogLocationTest,
                            public ::testing::WithParamInterface<LocationCase> {};

TEST_P(LogLocationCaseTest, TheFirstCallPreparesAnEmptyLogFileWhereLinesThenGo) {
    const LocationCase& c = GetParam();
    // Documents exists in every case, so a path in a group container is a real choice and not the
    // only place available.
    filetree::makeFolder(inHome("Documents"));
    if (c.containersExist) {
        for (const auto& [group, folder] : c.containers) {
            filetree::makeFolder(inHome(folder));
        }
    }
    describeGroups(c.groups, c.containers, c.bundleIdentifier);

    // Asked before any line is logged, so the empty file checked below comes from this call alone.
    EXPECT_EQ(logFilePath(), inHome(c.expected));
    // Lists the whole home, so a stray file in Documents or in another group's container would
    // fail the case.
    EXPECT_EQ(filesBelow(home()), std::vector<std::string>{c.expected});
    EXPECT_EQ(filetree::readText(inHome(c.expected)), "");

    customLog("first line");
    EXPECT_EQ(loggedMessages(inHome(c.expected)), std::vector<std::string>{"first line"});
    EXPECT_EQ(filesBelow(home()), std::vector<std::string>{c.expected});
    EXPECT_EQ(logFilePath(), inHome(c.expected));
}

// With a usable container the expected path is the container, then "group.zemry.varth", then the
// bundle identifier plus ".txt". For "Shared/AppGroup" and "ph.telegra.Telegraph.Share" that gives
// "Shared/AppGroup/group.zemry.varth/ph.telegra.Telegraph.Share.txt". Without one it is
// "Documents/zemryLogs.txt", whatever the bundle identifier.
INSTANTIATE_TEST_SUITE_P(
    Hosts, LogLocationCaseTest,
    ::testing::Values(
        LocationCase{
            "NoApplicationGroups", {}, {}, true, "ph.telegra.Telegraph", "Documents/zemryLogs.txt"},
        LocationCase{"OneGroup",
                     {"group.ph.telegra.Telegraph"},
                     {{"group.ph.telegra.Telegraph", "Shared/AppGroup"}},
                     true,
                     "ph.telegra.Telegraph",
                     "Shared/AppGroup/group.zemry.varth/ph.telegra.Telegraph.txt"},
        // Entitlement order decides, not the order of the group names.
        LocationCase{"OnlyTheFirstOfSeveralGroups",
                     {"group.zz.second", "group.aa.third"},
                     {{"group.zz.second", "Shared/Second"}, {"group.aa.third", "Shared/Third"}},
                     true,
                     "ph.telegra.Telegraph",
                     "Shared/Second/group.zemry.varth/ph.telegra.Telegraph.txt"},
        LocationCase{"NamedAfterTheBundleIdentifier",
                     {"group.ph.telegra.Telegraph"},
                     {{"group.ph.telegra.Telegraph", "Shared/AppGroup"}},
                     true,
                     "ph.telegra.Telegraph.Share",
                     "Shared/AppGroup/group.zemry.varth/ph.telegra.Telegraph.Share.txt"},
        LocationCase{"ContainerFolderMissingIsCreated",
                     {"group.ph.telegra.Telegraph"},
                     {{"group.ph.telegra.Telegraph", "Shared/AppGroup"}},
                     false,
                     "ph.telegra.Telegraph",
                     "Shared/AppGroup/group.zemry.varth/ph.telegra.Telegraph.txt"},
        // A later group's container is never consulted.
        LocationCase{"FirstGroupWithoutContainer",
                     {"group.first", "group.second"},
                     {{"group.second", "Shared/Second"}},
                     true,
                     "ph.telegra.Telegraph",
                     "Documents/zemryLogs.txt"},
        LocationCase{"GroupsWithoutAnyContainer",
                     {"group.first"},
                     {},
                     true,
                     "ph.telegra.Telegraph",
                     "Documents/zemryLogs.txt"}),
    CaseName());

TEST_F(LogLocationTest, WithoutADocumentsFolderNothingIsCreatedAndLinesAreDropped) {
    CapturedStandardError systemLog;
    EXPECT_EQ(logFilePath(), documentsLog());
    customLog("dropped");
    // Draining first keeps the checks below from passing merely because the line was still
    // pending.
    drainLog();
    EXPECT_TRUE(filetree::snapshot(home()).empty());
    EXPECT_EQ(systemLog.text(), "");
}

TEST_F(LogLocationTest, ALogFolderPathThatIsAFileIsLeftAloneSilently) {
    const std::string folder = "Shared/AppGroup/group.zemry.varth";
    // The plain file sits exactly where the log folder would go, inside a container that does
    // exist.
    filetree::writeText(inHome(folder), "not a folder");
    filetree::makeFolder(inHome("Documents"));
    describeGroups({"group.a"}, {{"group.a", "Shared/AppGroup"}});
    CapturedStandardError systemLog;

    EXPECT_EQ(logFilePath(), inHome(folder + "/ph.telegra.Telegraph.txt"));
    customLog("dropped");
    drainLog();
    EXPECT_EQ(filetree::readText(inHome(folder)), "not a folder");
    // Documents was available, yet no log appears there: a blocked group folder does not cause a
    // fallback.
    EXPECT_EQ(filesBelow(home()), std::vector<std::string>{folder});
    EXPECT_EQ(systemLog.text(), "");
}

TEST_F(LogLocationTest, AFolderThatCannotBeCreatedGoesToTheSystemLogAndThePathStays) {
    // A container below a plain file cannot be made.
    filetree::writeText(inHome("Shared"), "a file");
    filetree::makeFolder(inHome("Documents"));
    describeGroups({"group.a"}, {{"group.a", "Shared/AppGroup"}});
    CapturedStandardError systemLog;

    // Absolute, because the report is expected to contain the full path of the folder.
    const std::string folder = inHome("Shared/AppGroup/group.zemry.varth");
    EXPECT_EQ(logFilePath(), folder + "/ph.telegra.Telegraph.txt");
    customLog("dropped");
    drainLog();
    EXPECT_EQ(filesBelow(home()), std::vector<std::string>{"Shared"});
    const std::string reported = systemLog.text();
    // The search starts at "] ", so whatever precedes the message is ignored, and it stops after
    // "Could not ", so the exact reason is not fixed either.
    EXPECT_NE(reported.find("] Failed to create directory " + folder + ": Could not "),
              std::string::npos)
        << reported;
    // One newline means one report, although both a path request and a logged line ran into the
    // missing folder.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
}

TEST_F(LogLocationTest, ThreadsRacingToTheFirstUseSettleTheLocationOnce) {
    // Each settling of the location would report the folder that cannot be made once.
    filetree::writeText(inHome("Shared"), "a file");
    describeGroups({"group.a"}, {{"group.a", "Shared/AppGroup"}});
    CapturedStandardError systemLog;

    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<const char*> paths(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                customLog("dropped");
                paths[t] = logFilePath();
            });
        }
    }
    drainLog();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), paths.front()), kThreads)
        << "every caller gets the one shared path";
    EXPECT_STREQ(paths.front(),
                 inHome("Shared/AppGroup/group.zemry.varth/ph.telegra.Telegraph.txt").c_str());
    const std::string reported = systemLog.text();
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
}

}  // namespace

}  // namespace kelvane
