// The size report's measuring: batches measured on workers while later batches are handed over,
// the results given on the listing thread in listing order, failures in their places; the same
// where no worker can be had; and nothing given of a listing that failed.

#include "core/MediaMeasurementPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/FaultInjectingFileManager.h"
#include "tests/support/FileTree.h"
#include "tests/support/RefusingQueue.h"
#include "tests/support/SandboxTest.h"

namespace kelvane {

using Call = FaultInjectingFileManager::Call;

namespace {

struct WorkersCase {
    const char* name;
    dispatch_queue_t (*workers)();
};

// What the visitor was given: the name and the size, or the failure's description.
struct Result {
    std::string name;
    uint64_t size = 0;
    std::string failure;

    bool operator==(const Result&) const = default;
};

void PrintTo(const Result& result, std::ostream* out) {
    *out << result.name << " "
         << (result.failure.empty() ? std::to_string(result.size) : result.failure);
}

}  // namespace

class MediaMeasurementPipelineTest : public SandboxTest,
                                     public ::testing::WithParamInterface<WorkersCase> {
  protected:
    MediaMeasurementPipelineTest() : folder(inHome("media")) { filetree::makeFolder(folder); }

    // Files of sizes 1, 2, 3, ... named after their index.
    void addFiles(int count) {
        for (int i = 0; i < count; ++i) {
            names.push_back("entry-" + std::to_string(i));
            filetree::makeFile(folder + "/" + names.back(), static_cast<uint64_t>(i + 1));
        }
    }

    // Hands `names` to `pipeline` in batches of `batch` names, as a listing would.
    void handOver(MediaMeasurementPipeline& pipeline, std::size_t batch,
                  const MeasuredEntryVisitor& visit) const {
        const std::vector<EntryName> entries(names.begin(), names.end());
        for (std::size_t first = 0; first < entries.size(); first += batch) {
            const std::size_t count = std::min(batch, entries.size() - first);
            pipeline.add(std::span(entries).subspan(first, count), visit);
        }
    }

    MeasuredEntryVisitor recordInto(std::vector<Result>& results) {
        const std::thread::id listing = std::this_thread::get_id();
        return [&results, listing](EntryName name, const auto& attributes) {
            EXPECT_EQ(std::this_thread::get_id(), listing) << "given on another thread";
            results.push_back({std::string(name.view()),
                               attributes ? attributes->fileSize.value_or(0) : 0,
                               attributes ? "" : attributes.error().localizedDescription()});
        };
    }

    std::string folder;
    std::vector<std::string> names;
};

TEST_P(MediaMeasurementPipelineTest, GivesEveryResultInListingOrderWithFailuresInPlace) {
    addFiles(6'000);
    ScopedFaultInjection files;
    auto media = files.manager().openFolderAtPath(folder);
    ASSERT_TRUE(media);
    std::vector<Result> expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        expected.push_back({names[i], i + 1, ""});
    }
    // Failures in the first chunk, mid-batch, at a batch's end and in the last batch.
    for (std::size_t index : {0u, 63u, 64u, 999u, 1'000u, 4'321u, 5'999u}) {
        const std::string path = folder + "/" + names[index];
        files.manager().fail(Call::Attributes, path, EACCES);
        expected[index] = {
            names[index], 0,
            NSError::posix(EACCES, "read the attributes of", path).localizedDescription()};
    }
    std::vector<Result> results;
    {
        MediaMeasurementPipeline pipeline(files.manager(), *media, GetParam().workers());
        handOver(pipeline, 1'000, recordInto(results));
        pipeline.finish(recordInto(results));
    }
    EXPECT_EQ(results, expected);
    EXPECT_EQ(files.manager().count(Call::Attributes), 6'000);
}

TEST_P(MediaMeasurementPipelineTest, AnAbandonedListingGivesNothingMoreAndMeasuresNoMore) {
    addFiles(3'000);
    ScopedFaultInjection files;
    auto media = files.manager().openFolderAtPath(folder);
    ASSERT_TRUE(media);
    std::vector<Result> results;
    {
        MediaMeasurementPipeline pipeline(files.manager(), *media, GetParam().workers());
        handOver(pipeline, 600, recordInto(results));
        pipeline.abandon();
        const std::size_t given = results.size();
        const int measured = files.manager().count(Call::Attributes);
        pipeline.finish(recordInto(results));
        EXPECT_EQ(results.size(), given);
        EXPECT_EQ(files.manager().count(Call::Attributes), measured);
    }
    // What was given came in listing order, from the start.
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i], (Result{names[i], i + 1, ""}));
    }
}

TEST_P(MediaMeasurementPipelineTest, ASmallFolderIsMeasuredAsItIsHandedOver) {
    addFiles(kParallelMeasuringThreshold - 1);
    ScopedFaultInjection files;
    auto media = files.manager().openFolderAtPath(folder);
    ASSERT_TRUE(media);
    std::vector<Result> results;
    MediaMeasurementPipeline pipeline(files.manager(), *media, GetParam().workers());
    handOver(pipeline, names.size(), recordInto(results));
    EXPECT_EQ(results.size(), names.size()) << "not all given before finish";
    pipeline.finish(recordInto(results));
    EXPECT_EQ(results.size(), names.size());
}

INSTANTIATE_TEST_SUITE_P(
    Workers, MediaMeasurementPipelineTest,
    ::testing::Values(
        WorkersCase{"HighPriorityQueue",
                    [] { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0); }},
        WorkersCase{"QueueThatCannotStartAThread",
                    [] { return dispatch_queue_t(std::make_shared<RefusingQueue>()); }},
        WorkersCase{"NoQueue", [] { return dispatch_queue_t(); }}),
    CaseName());

}  // namespace kelvane
