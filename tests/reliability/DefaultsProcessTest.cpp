// The user defaults written by several processes at once, and by writers killed with SIGKILL at
// any moment: no key is lost, the file is always whole, and at most one temporary file is ever
// left beside it.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DefaultsPropertyList.h"
#include "tests/support/BinaryPlistFixture.h"
#include "tests/support/DefaultsSandbox.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

constexpr int kOtherKeys = 4000;

// A defaults file of many keys besides the limit, so that every write takes a while.
std::string manyKeys() {
    BinaryPlistFixture file(2);
    std::vector<uint64_t> pairs;
    for (int i = 0; i < kOtherKeys; ++i) {
        pairs.push_back(file.add(BinaryPlistFixture::ascii("key" + std::to_string(i))));
        pairs.push_back(file.add(BinaryPlistFixture::ascii(std::string(100, 'a' + i % 26))));
    }
    return file.bytes(file.add(file.dictionary(pairs)));
}

// Starts defaults_writer on the home folder: `count` writes of `key`, or writes without end.
pid_t startWriter(const std::string& home, const std::string& key, int count) {
    std::vector<std::string> arguments = {KELVANE_DEFAULTS_WRITER, home, key,
                                          std::to_string(count)};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// The writer's exit status once it ends; -1 when it was killed, or did not end within
// `deadline` (it is killed then).
int waitForWriter(pid_t pid, std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "a writer did not end within " << deadline.count() << " s";
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

class DefaultsProcessTest : public DefaultsSandboxTest {
  protected:
    void SetUp() override { filetree::writeText(preferences(), manyKeys()); }

    // The file as it is now; fails the test when it is not whole.
    DefaultsPropertyList stored() const {
        std::optional<DefaultsPropertyList> read =
            DefaultsPropertyList::read(filetree::readText(preferences()));
        if (!read) {
            ADD_FAILURE() << "the defaults file is not whole";
            read = DefaultsPropertyList::read("");
        }
        return std::move(*read);
    }

    std::size_t keysStored() const {
        const DefaultsPropertyList dictionary = stored();
        const PropertyList& list = dictionary.propertyList();
        return list.object(list.root()).count;
    }
};

TEST_F(DefaultsProcessTest, TwoProcessesWritingAtOnceKeepEachOthersKeys) {
    const pid_t first = startWriter(home(), "first", 100);
    const pid_t second = startWriter(home(), "second", 100);
    EXPECT_EQ(waitForWriter(first, 120s), 0);
    EXPECT_EQ(waitForWriter(second, 120s), 0);
    DefaultsPropertyList dictionary = stored();
    EXPECT_EQ(dictionary.integerForKey("first"), 99);
    EXPECT_EQ(dictionary.integerForKey("second"), 99);
    EXPECT_EQ(dictionary.integerForKey("key7"), 0);  // a string: no number
    EXPECT_EQ(keysStored(), kOtherKeys + 2u);
    EXPECT_EQ(itemsBesideTheFile(), 0u);
}

TEST_F(DefaultsProcessTest, WritersKilledAtAnyMomentLeaveAtMostOneTemporaryFile) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> delay(0, 40);
    int killsThatLeftOne = 0;
    for (int kill = 0; kill < 100; ++kill) {
        const pid_t writer = startWriter(home(), "limit", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ::kill(writer, SIGKILL);
        EXPECT_EQ(waitForWriter(writer, 10s), -1);
        const std::size_t left = itemsBesideTheFile();
        ASSERT_LE(left, 1u) << "after kill " << kill;
        killsThatLeftOne += static_cast<int>(left);
        ASSERT_EQ(keysStored(), kOtherKeys + (keysStored() > kOtherKeys ? 1u : 0u));
    }
    std::printf("kills that left a temporary file: %d of 100\n", killsThatLeftOne);
    // The next write takes the temporary file over.
    defaults()->setInteger(1, "limit");
    EXPECT_TRUE(defaults()->synchronize());
    EXPECT_EQ(itemsBesideTheFile(), 0u);
    EXPECT_EQ(keysStored(), kOtherKeys + 1u);
}

}  // namespace kelvane
