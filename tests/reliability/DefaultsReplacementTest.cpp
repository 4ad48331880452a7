// The preferences file keeps what the host gave it. As the app, which may not give a file to
// another owner or write one it may only read, a save that cannot keep the file's owner, mode
// and extended attributes leaves the file as it is, the value in memory and synchronize saying
// so; as root, which may, the new file keeps all of them. Nothing at the temporary path blocks
// saves, a save kept off by another writer's lock goes through on its own once the lock is let
// go, and a child that a writer forked holds no lock.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DefaultsPropertyList.h"
#include "platform/foundation/PreferencesFile.h"
#include "tests/support/BinaryPlistFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/DefaultsSandbox.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/HeldFileLock.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/UnlistedUser.h"

extern char** environ;

namespace kelvane {

using namespace std::chrono_literals;

namespace {

constexpr int64_t kStoredLimit = 314572800;
constexpr int64_t kPickedLimit = 629145600;

// A defaults file of the limit and a key of the host's.
std::string defaultsFile() {
    BinaryPlistFixture file;
    const std::vector<uint64_t> pairs = {
        file.add(BinaryPlistFixture::ascii("maxCacheLimit")),
        file.add(BinaryPlistFixture::integer(kStoredLimit)),
        file.add(BinaryPlistFixture::ascii("theme")),
        file.add(BinaryPlistFixture::ascii("night")),
    };
    return file.bytes(file.add(file.dictionary(pairs)));
}

std::optional<int64_t> storedLimit(const std::string& path) {
    std::optional<DefaultsPropertyList> read = DefaultsPropertyList::read(filetree::readText(path));
    return read ? read->integerForKey("maxCacheLimit") : std::nullopt;
}

// What the host gave a file besides its bytes.
struct Kept {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::map<std::string, std::string> attributes;

    bool operator==(const Kept&) const = default;
};

Kept keptOf(const std::string& path) {
    Kept kept;
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    kept.owner = status.st_uid;
    kept.group = status.st_gid;
    kept.mode = status.st_mode & 07777;
    char names[4096];
    const ssize_t size = ::llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size;) {
        const std::string name(names + at);
        at += static_cast<ssize_t>(name.size()) + 1;
        char value[4096];
        const ssize_t length = ::lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
        kept.attributes[name] =
            std::string(value, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    }
    return kept;
}

void setAttribute(const std::string& path, const std::string& name, const std::string& value) {
    EXPECT_EQ(::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
        << "cannot set " << name << " on " << path;
}

// Whether files in the temporary folder can hold user attributes.
bool userAttributesHeldHere() {
    TemporaryFolder folder;
    filetree::writeText(folder / "probe", "");
    return ::setxattr((folder / "probe").c_str(), "user.probe", "1", 1, 0) == 0;
}

struct KeptCase {
    std::string name;
    bool asTheApp;   // the host runs as an app user, else as root
    bool rootsFile;  // the file belongs to root, else to the app user
    mode_t mode;
    bool attributes;  // the file holds attributes: user ones, and as root a trusted one
    bool replaced;    // the save replaces the file, else it leaves the file as it was
};

class DefaultsKeptTest : public ::testing::TestWithParam<KeptCase> {};

}  // namespace

TEST_P(DefaultsKeptTest, ASaveKeepsTheFilesOwnerModeAndAttributesOrLeavesTheFileAsItIs) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run a process as an app user and give files to root";
    }
    if (GetParam().attributes && !userAttributesHeldHere()) {
        GTEST_SKIP() << "the temporary folder's file system holds no user attributes";
    }
    expectInFreshProcess([] {
        const KeptCase& tested = GetParam();
        const std::optional<uid_t> app = unlistedUserId();
        ASSERT_TRUE(app.has_value());
        const std::string home = HostProcess::homeFolder();
        const std::string folder = home + "/Library/Preferences";
        const std::string path = folder + "/ph.telegra.Telegraph.plist";
        filetree::writeText(path, defaultsFile());
        // The app owns its home and the folders in it, as an app does.
        handTreeTo(home, *app);
        const uid_t owner = tested.rootsFile ? 0 : *app;
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(path.c_str(), tested.mode), 0);
        if (tested.attributes) {
            setAttribute(path, "user.kelvane.tag", "kept");
            setAttribute(path, "user.kelvane.bytes", std::string("a\0b", 3));
            if (!tested.asTheApp) {
                setAttribute(path, "trusted.kelvane", "root's");
            }
        }
        const Kept before = keptOf(path);
        const std::string bytesBefore = filetree::readText(path);
        if (tested.asTheApp) {
            ASSERT_TRUE(becomeUser(*app));
        }

        defaults()->setInteger(kPickedLimit, "maxCacheLimit");
        EXPECT_EQ(defaults()->synchronize(), tested.replaced);
        EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), kPickedLimit);

        becomeRootAgain();
        EXPECT_EQ(keptOf(path), before);
        if (tested.replaced) {
            EXPECT_EQ(storedLimit(path), kPickedLimit);
            EXPECT_NE(filetree::readText(path).find("night"), std::string::npos);
        } else {
            EXPECT_EQ(filetree::readText(path), bytesBefore);
        }
        EXPECT_EQ(filetree::snapshot(folder).size(), 1u) << "a temporary file was left";
    });
}

INSTANTIATE_TEST_SUITE_P(Files, DefaultsKeptTest,
                         ::testing::Values(
                             // The app may write the file, but not give the new one to root.
                             KeptCase{"RootsFileAsTheApp", true, true, 0666, false, false},
                             KeptCase{"ReadOnlyFileAsTheApp", true, false, 0444, false, false},
                             KeptCase{"AttributesAsTheApp", true, false, 0640, true, true},
                             KeptCase{"AppsFileAsRoot", false, false, 0604, false, true},
                             KeptCase{"ReadOnlyFileAsRoot", false, false, 0444, false, true},
                             KeptCase{"AttributesAsRoot", false, true, 0600, true, true}),
                         CaseName());

struct TemporaryPathCase {
    std::string name;
    bool holdsAFile;  // the folder at the temporary path is not empty
};

class TemporaryPathTest : public DefaultsSandboxTest,
                          public ::testing::WithParamInterface<TemporaryPathCase> {};

TEST_P(TemporaryPathTest, AFolderThereNeitherBlocksSavesNorGoes) {
    filetree::writeText(preferences(), defaultsFile());
    const std::string temporary = preferencesFolder() + "/.ph.telegra.Telegraph.plist.tmp";
    filetree::makeFolder(temporary);
    if (GetParam().holdsAFile) {
        filetree::writeText(temporary + "/inside", "the host's");
    }
    const std::map<std::string, std::string> folderBefore = filetree::snapshot(temporary);
    for (int64_t limit : {kPickedLimit, kStoredLimit}) {
        defaults()->setInteger(limit, "maxCacheLimit");
        EXPECT_TRUE(defaults()->synchronize());
        EXPECT_EQ(storedLimit(preferences()), limit);
    }
    EXPECT_EQ(filetree::snapshot(temporary), folderBefore);
    EXPECT_EQ(itemsBesideTheFile(), 1u + folderBefore.size()) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Folders, TemporaryPathTest,
                         ::testing::Values(TemporaryPathCase{"Empty", false},
                                           TemporaryPathCase{"HoldingAFile", true}),
                         CaseName());

class DefaultsLockTest : public DefaultsSandboxTest {};

TEST_F(DefaultsLockTest, ASaveThatAnotherWritersLockKeptOffGoesThroughOnItsOwnOnceItIsLetGo) {
    filetree::writeText(preferences(), defaultsFile());
    HeldFileLock other(preferences());
    ASSERT_TRUE(other.held());
    defaults()->setInteger(kPickedLimit, "maxCacheLimit");
    EXPECT_FALSE(defaults()->synchronize());
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), kPickedLimit);
    EXPECT_EQ(storedLimit(preferences()), kStoredLimit);
    other.release();
    // Nobody asks again: the defaults save on their own.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (storedLimit(preferences()) != kPickedLimit &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(storedLimit(preferences()), kPickedLimit);
    EXPECT_TRUE(defaults()->synchronize());
}

TEST_F(DefaultsLockTest, AChildThatAWriterForkedHoldsNoLock) {
    filetree::writeText(preferences(), defaultsFile());
    int letGo[2];
    ASSERT_EQ(::pipe2(letGo, O_CLOEXEC), 0);
    pid_t child = -1;
    // The child is forked while the writer holds its lock, and keeps a copy of every descriptor
    // the writer has open until the test lets it go.
    const PreferencesFile file(preferencesFolder(), "ph.telegra.Telegraph.plist");
    ASSERT_TRUE(file.rewrite([&](std::optional<std::string_view> bytes) {
        child = ::fork();
        if (child == 0) {
            ::close(letGo[1]);
            pollfd wait{letGo[0], POLLIN, 0};
            (void)::poll(&wait, 1, 30'000);
            ::_exit(0);
        }
        return std::optional<std::string>(bytes.value_or(""));
    }));
    ::close(letGo[0]);
    ASSERT_GT(child, 0);

    // A writer of another process gets the lock at once.
    std::vector<std::string> arguments = {KELVANE_DEFAULTS_WRITER, home(), "other", "2"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t writer = -1;
    ASSERT_EQ(::posix_spawn(&writer, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    int status = -1;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed: " << status;
    EXPECT_EQ(::kill(child, 0), 0) << "the forked child ended before the writer ran";

    ::close(letGo[1]);
    ::waitpid(child, nullptr, 0);
    std::optional<DefaultsPropertyList> stored =
        DefaultsPropertyList::read(filetree::readText(preferences()));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->integerForKey("other"), 1);
    EXPECT_EQ(stored->integerForKey("maxCacheLimit"), kStoredLimit);
}

}  // namespace kelvane
