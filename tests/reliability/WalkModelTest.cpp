// The three walks against a plain by-path model of them, on hostile trees generated from seeds
// (tests/reliability/HostileTree.h, ModelComparison.h): a fixed set of seeds for each walk, and,
// when KELVANE_SOAK_SECONDS is set (scripts/soak.sh MINUTES), fresh seeds for that long,
// starting at KELVANE_SOAK_SEED when it is set. A difference is reported with its seed and a
// tree shrunk to what still shows it.

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/HostileTree.h"
#include "tests/reliability/ModelComparison.h"
#include "tests/support/CaseName.h"
#include "tests/support/UnlistedUser.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers slow the host several times over: fewer seeds, more time for each walk.
constexpr uint64_t kSeedDivisor = 2;
constexpr auto kWalkBound = 20s;
#else
constexpr uint64_t kSeedDivisor = 1;
constexpr auto kWalkBound = 6s;
#endif

// Trees compared at once: each comparison mostly waits for its two processes.
constexpr std::size_t kWorkers = 4;

// How long shrinking one tree may take: within the test's own time limit here, longer in a soak.
constexpr auto kShrinkBudget = 30s;
constexpr auto kSoakShrinkBudget = 120s;

// As root the trees get immutable entries and entries of another user, and some hosts run as a
// user other than root; otherwise the host runs as the tests' user and owns everything.
struct Environment {
    ModelSetup setup;
    hostiletree::Powers powers;
};

std::optional<Environment> environment() {
    Environment environment;
    environment.setup.walkHost = KELVANE_WALK_HOST;
    environment.setup.walkModel = KELVANE_WALK_MODEL;
    environment.setup.tweak = KELVANE_TWEAK_PATH;
    environment.setup.walkBound = kWalkBound;
    environment.powers.root = ::geteuid() == 0;
    if (!environment.powers.root) {
        environment.setup.owners = {::geteuid(), ::geteuid()};
        return environment;
    }
    const std::optional<uid_t> host = unlistedUserId();
    const std::optional<uid_t> other = host ? unlistedUserAfter(*host) : std::nullopt;
    if (!other) {
        return std::nullopt;
    }
    environment.setup.owners = {*host, *other};
    return environment;
}

struct Outcome {
    uint64_t seed = 0;
    WalkOperation operation = WalkOperation::AutomaticPurge;
    std::vector<Difference> differences;
};

struct WalkRun {
    uint64_t seed;
    WalkOperation operation;
};

// Compares each run's tree with the model, kWorkers at a time; the outcomes in the runs' order.
std::vector<Outcome> compareAll(const std::vector<WalkRun>& runs, const Environment& environment) {
    std::vector<Outcome> outcomes(runs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (std::size_t worker = 0; worker < kWorkers; ++worker) {
        workers.emplace_back([&] {
            for (std::size_t index; (index = next.fetch_add(1)) < runs.size();) {
                const hostiletree::Tree tree =
                    hostiletree::generate(runs[index].seed, environment.powers);
                outcomes[index] = {
                    runs[index].seed, runs[index].operation,
                    compareWithModel(tree, runs[index].operation, environment.setup)};
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return outcomes;
}

std::string summary(const Outcome& outcome) {
    std::string kinds;
    for (const Difference& difference : outcome.differences) {
        kinds += std::string(kinds.empty() ? "" : ", ") + nameOf(difference.kind);
    }
    return "seed " + std::to_string(outcome.seed) + ", " + nameOf(outcome.operation) + ": " + kinds;
}

// The outcome's differences, and the tree shrunk to what still shows the first of them.
// A tree that cannot be built is the generator's fault, not the walk's: it is not shrunk.
std::string report(const Outcome& outcome, const Environment& environment,
                   std::chrono::seconds shrinkBudget) {
    if (outcome.differences.front().kind == Difference::Kind::Setup) {
        return summary(outcome) + "\n" + describe(outcome.differences);
    }
    const hostiletree::Tree tree = hostiletree::generate(outcome.seed, environment.powers);
    const hostiletree::Tree shrunk = shrink(tree, outcome.operation, environment.setup,
                                            outcome.differences.front(), shrinkBudget);
    return summary(outcome) + "\n" + describe(outcome.differences) + "Shrunk to " +
           hostiletree::describe(shrunk) + "which shows:\n" +
           describe(compareWithModel(shrunk, outcome.operation, environment.setup));
}

struct WalkCase {
    const char* name;
    WalkOperation operation;
    uint64_t seeds;  // on the plain build
};

void PrintTo(const WalkCase& walk, std::ostream* out) {
    *out << walk.name;
}

class WalkModelTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkModelTest, DoesWhatTheModelDoesOnHostileTrees) {
    const std::optional<Environment> found = environment();
    ASSERT_TRUE(found.has_value()) << "no two user ids free of the user database";
    std::vector<WalkRun> runs;
    for (uint64_t seed = 1; seed <= GetParam().seeds / kSeedDivisor; ++seed) {
        runs.push_back({seed, GetParam().operation});
    }
    bool shrunk = false;
    for (const Outcome& outcome : compareAll(runs, *found)) {
        if (outcome.differences.empty()) {
            continue;
        }
        // One tree is shrunk; the seeds of the others are enough to see theirs.
        ADD_FAILURE() << (shrunk ? summary(outcome) + "\n" + describe(outcome.differences)
                                 : report(outcome, *found, kShrinkBudget));
        shrunk = true;
    }
}

// Enough seeds that each walk runs about half a minute here; the automatic purge waits 2 s in
// each host before it starts.
INSTANTIATE_TEST_SUITE_P(Walks, WalkModelTest,
                         ::testing::Values(WalkCase{"AutomaticPurge", WalkOperation::AutomaticPurge,
                                                    32},
                                           WalkCase{"ManualPurge", WalkOperation::ManualPurge, 96},
                                           WalkCase{"SizeReport", WalkOperation::SizeReport, 96}),
                         CaseName());

// Trees written by hand, each showing one way a walk went wrong before, so that the model test
// holds them whatever the generator makes of its seeds.
struct KnownTree {
    const char* name;
    bool needsRoot;  // immutable entries, other owners, a host that is not root
    hostiletree::Tree (*make)();
};

hostiletree::Entry folder(std::string path, std::optional<mode_t> mode = std::nullopt) {
    hostiletree::Entry entry;
    entry.path = std::move(path);
    entry.kind = hostiletree::Kind::Folder;
    entry.mode = mode;
    return entry;
}

hostiletree::Entry file(std::string path, uint64_t size = 0) {
    hostiletree::Entry entry;
    entry.path = std::move(path);
    entry.size = size;
    return entry;
}

// The folders down to an account's media folder, and ballast that holds it over the limit.
std::vector<hostiletree::Entry> account(const std::string& base, const std::string& name,
                                        std::optional<mode_t> mediaMode = std::nullopt) {
    const std::string media = base + "/" + name + "/postbox/media";
    return {folder(base + "/" + name), folder(base + "/" + name + "/postbox"),
            folder(media, mediaMode), file(media + "/ballast", 150'000'000)};
}

hostiletree::Tree treeOf(bool unprivilegedHost,
                         std::initializer_list<std::vector<hostiletree::Entry>> parts) {
    hostiletree::Tree tree;
    tree.unprivilegedHost = unprivilegedHost;
    tree.entries = {folder("Documents"), folder("Documents/telegram-data")};
    for (const auto& part : parts) {
        tree.entries.insert(tree.entries.end(), part.begin(), part.end());
    }
    return tree;
}

const std::string kBase = "Documents/telegram-data";
const std::string kMedia = kBase + "/account-1/postbox/media";

std::vector<hostiletree::Entry> purgeableFiles(const std::string& media, int count) {
    std::vector<hostiletree::Entry> files;
    for (int index = 0; index < count; ++index) {
        files.push_back(file(media + "/telegram-cloud-document-" + std::to_string(index), 10));
    }
    return files;
}

const KnownTree kKnownTrees[] = {
    {"AnImmutableFileDeepInAPurgeableFolder", true,
     [] {
         hostiletree::Entry stuck = file(kMedia + "/telegram-cloud-document-x/inner/stuck", 1);
         stuck.immutable = true;
         return treeOf(false, {account(kBase, "account-1"),
                               purgeableFiles(kMedia, 300),
                               {folder(kMedia + "/telegram-cloud-document-x"),
                                folder(kMedia + "/telegram-cloud-document-x/inner"), stuck}});
     }},
    {"AFolderOfAnotherUserInAPurgeableFolder", true,
     [] {
         hostiletree::Entry theirs = folder(kMedia + "/telegram-cloud-photo-size-x/theirs");
         theirs.ownedByOtherUser = true;
         return treeOf(true, {account(kBase, "account-1"),
                              purgeableFiles(kMedia, 20),
                              {folder(kMedia + "/telegram-cloud-photo-size-x"), theirs,
                               file(theirs.path + "/file", 1)}});
     }},
    {"ABasePathThatCanBeReadButNotSearched", true,
     [] {
         hostiletree::Tree tree = treeOf(
             true,
             {account(kBase, "account-1"), account(kBase, "account-2"), purgeableFiles(kMedia, 3)});
         tree.entries[1].mode = 0444;
         return tree;
     }},
    {"AMediaFolderThatCanBeReadButNotSearched", true,
     [] {
         return treeOf(true, {account(kBase, "account-1", 0444), purgeableFiles(kMedia, 3),
                              account(kBase, "account-2"),
                              purgeableFiles(kBase + "/account-2/postbox/media", 3)});
     }},
    {"PathsLongerThanTheSystemTakes", false,
     [] {
         std::vector<hostiletree::Entry> deep{folder(kMedia + "/telegram-cloud-document-deep")};
         for (int level = 0; level < 30; ++level) {
             deep.push_back(folder(deep.back().path + "/" + std::string(200, 'd')));
         }
         deep.push_back(file(deep.back().path + "/leaf", 1));
         return treeOf(false, {account(kBase, "account-1"), deep});
     }},
};

void PrintTo(const KnownTree& tree, std::ostream* out) {
    *out << tree.name;
}

class KnownTreeTest : public ::testing::TestWithParam<KnownTree> {};

TEST_P(KnownTreeTest, EveryWalkDoesWhatTheModelDoes) {
    if (GetParam().needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "only root makes immutable entries, other owners and hosts of other users";
    }
    const std::optional<Environment> found = environment();
    ASSERT_TRUE(found.has_value()) << "no two user ids free of the user database";
    const hostiletree::Tree tree = GetParam().make();
    for (WalkOperation operation :
         {WalkOperation::AutomaticPurge, WalkOperation::ManualPurge, WalkOperation::SizeReport}) {
        const std::vector<Difference> differences = compareWithModel(tree, operation, found->setup);
        EXPECT_TRUE(differences.empty()) << nameOf(operation) << ":\n"
                                         << describe(differences) << hostiletree::describe(tree);
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, KnownTreeTest, ::testing::ValuesIn(kKnownTrees), CaseName());

TEST(WalkModelSoak, FreshSeedsUntilTheTimeIsUp) {
    const char* seconds = std::getenv("KELVANE_SOAK_SECONDS");
    if (seconds == nullptr) {
        GTEST_SKIP() << "KELVANE_SOAK_SECONDS is not set (scripts/soak.sh MINUTES sets it)";
    }
    const std::optional<Environment> found = environment();
    ASSERT_TRUE(found.has_value()) << "no two user ids free of the user database";
    const char* firstSeed = std::getenv("KELVANE_SOAK_SEED");
    uint64_t seed = firstSeed != nullptr
                        ? std::strtoull(firstSeed, nullptr, 10)
                        : (uint64_t{std::random_device()()} << 32) | std::random_device()();
    const uint64_t first = seed;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atol(seconds));
    std::printf("soak: seeds from %llu for %s s\n", static_cast<unsigned long long>(first),
                seconds);
    std::size_t compared = 0;
    std::size_t different = 0;
    // Each kind of difference of each walk is shrunk once; later ones are listed by seed.
    std::set<std::pair<WalkOperation, Difference::Kind>> shrunk;
    while (std::chrono::steady_clock::now() < end) {
        std::vector<WalkRun> runs;
        for (std::size_t i = 0; i < kWorkers; ++i, ++seed) {
            for (WalkOperation operation :
                 {WalkOperation::AutomaticPurge, WalkOperation::ManualPurge,
                  WalkOperation::SizeReport}) {
                runs.push_back({seed, operation});
            }
        }
        for (const Outcome& outcome : compareAll(runs, *found)) {
            ++compared;
            if (outcome.differences.empty()) {
                continue;
            }
            ++different;
            const bool fresh =
                shrunk.insert({outcome.operation, outcome.differences.front().kind}).second;
            const std::string text = fresh
                                         ? report(outcome, *found, kSoakShrinkBudget)
                                         : summary(outcome) + "\n" + describe(outcome.differences);
            std::printf("%s\n", text.c_str());
            ADD_FAILURE() << text;
        }
        std::printf("soak: seeds %llu to %llu, %zu walks compared, %zu with differences\n",
                    static_cast<unsigned long long>(first),
                    static_cast<unsigned long long>(seed - 1), compared, different);
        std::fflush(stdout);
    }
}

}  // namespace

}  // namespace kelvane
