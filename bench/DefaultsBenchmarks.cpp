// Reading the user-defaults file and writing a limit into it: files nested deeper than any
// recursive reader could take (time must grow linearly with the depth, reported as the fitted
// complexity), and a large flat file of about 4 MB, in the binary and the XML form.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/DefaultsPropertyList.h"
#include "tests/support/DeepPlists.h"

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

}  // namespace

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
