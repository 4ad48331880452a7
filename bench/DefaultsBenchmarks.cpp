// Reading the user-defaults file and writing a limit into it: files nested deeper than any
// recursive reader could take (time must grow linearly with the depth, reported as the fitted
// complexity), a large flat file of about 4 MB, in the binary and the XML form, and files of
// 8 MiB that pack as many objects as each form allows, whose reading takes the most memory for
// its size (the peak of the heap beyond the file's own bytes, per byte of the file).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>

#include "bench/HeapUsage.h"
#include "platform/foundation/DefaultsPropertyList.h"
#include "tests/support/DeepPlists.h"
#include "tests/support/PackedPlists.h"

namespace kelvane {

namespace {

constexpr int kLargeKeys = 20000;

// About 4 MB of XML: many keys, each with a string of 180 characters.
const std::string& largeXML() {
    static const std::string xml = [] {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
            "\t<key>maxCacheLimit</key>\n\t<integer>314572800</integer>\n";
        for (int i = 0; i < kLargeKeys; ++i) {
            text += "\t<key>key" + std::to_string(i) + "</key>\n\t<string>" +
                    std::string(180, static_cast<char>('a' + i % 26)) + "</string>\n";
        }
        return text + "</dict>\n</plist>\n";
    }();
    return xml;
}

const std::string& largeBinary() {
    static const std::string binary = DefaultsPropertyList::read(largeXML())->binary();
    return binary;
}

void read(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        std::optional<DefaultsPropertyList> dictionary = DefaultsPropertyList::read(bytes);
        if (!dictionary || dictionary->integerForKey("maxCacheLimit") != 314572800) {
            state.SkipWithError("the file does not read");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

// Reading, setting the limit and writing the binary form: what a limit pick does in memory.
void rewrite(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        std::optional<DefaultsPropertyList> dictionary = DefaultsPropertyList::read(bytes);
        if (!dictionary) {
            state.SkipWithError("the file does not read");
            return;
        }
        dictionary->setInteger(209715200, "maxCacheLimit");
        benchmark::DoNotOptimize(dictionary->binary());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void readDeepBinary(benchmark::State& state) {
    const std::string bytes = deepBinaryPlist(static_cast<int>(state.range(0)));
    read(state, bytes);
    state.SetComplexityN(state.range(0));
}

void readDeepXML(benchmark::State& state) {
    const std::string bytes = deepXMLPlist(static_cast<int>(state.range(0)));
    read(state, bytes);
    state.SetComplexityN(state.range(0));
}

void rewriteDeepBinary(benchmark::State& state) {
    rewrite(state, deepBinaryPlist(static_cast<int>(state.range(0))));
}

void rewriteDeepXML(benchmark::State& state) {
    rewrite(state, deepXMLPlist(static_cast<int>(state.range(0))));
}

constexpr std::size_t kPackedBytes = 8 * 1024 * 1024;

// Reads a packed file, or reads it and writes it back with a new limit, as a pick does; reports
// the peak of the heap during each, per byte of the file.
void packed(benchmark::State& state, std::string (*make)(std::size_t), bool rewritten) {
    const std::string bytes = make(kPackedBytes);
    std::size_t peak = 0;
    for (auto _ : state) {
        heap_usage::resetPeak();
        const std::size_t before = heap_usage::current();
        std::optional<DefaultsPropertyList> dictionary = DefaultsPropertyList::read(bytes);
        if (!dictionary) {
            state.SkipWithError("the file does not read");
            return;
        }
        if (rewritten) {
            dictionary->setInteger(209715200, "maxCacheLimit");
            benchmark::DoNotOptimize(dictionary->binary());
        }
        peak = std::max(peak, heap_usage::peak() - before);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.counters["heap_peak_per_file_byte"] =
        static_cast<double>(peak) / static_cast<double>(bytes.size());
}

}  // namespace

BENCHMARK_CAPTURE(packed, readOneByteObjectsBinary, packedBinaryPlist, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(packed, readOneByteObjectsXML, packedXMLPlist, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(packed, readManyKeysBinary, manyKeysBinaryPlist, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(packed, readManyKeysXML, manyKeysXMLPlist, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(packed, rewriteOneByteObjectsBinary, packedBinaryPlist, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(packed, rewriteManyKeysBinary, manyKeysBinaryPlist, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(packed, rewriteManyKeysXML, manyKeysXMLPlist, true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(readDeepBinary)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(readDeepXML)
    ->RangeMultiplier(2)
    ->Range(6250, 50000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(rewriteDeepBinary)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(rewriteDeepXML)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read, largeBinary, largeBinary())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read, largeXML, largeXML())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rewrite, largeBinary, largeBinary())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rewrite, largeXML, largeXML())->Unit(benchmark::kMillisecond);

}  // namespace kelvane
