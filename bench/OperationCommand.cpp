// kelvane-bench-run OPERATION HOME: runs one cache operation of the library, as the host would,
// over the data folder under the home folder HOME, and prints how long it took, one "key=value"
// a line.
//
//   size-report      the settings screen's size report; prints result and elapsed_us
//   automatic-purge  one pass of the automatic purge; prints elapsed_us
//   manual-purge     the settings screen's manual purge; prints elapsed_us (until it returns)
//                    and logged_us (until its last log line is in the log file)

#include <chrono>
#include <cstdio>
#include <string_view>

#include "core/AutomaticPurge.h"
#include "core/CacheOperations.h"
#include "platform/foundation/HostProcess.h"
#include "tests/support/LogQueueDrain.h"
#include "ui/CacheSizeText.h"

namespace kelvane {

namespace {

using Clock = std::chrono::steady_clock;

// Appends still queued after this long mean the log is stuck, not slow.
constexpr std::chrono::minutes kLogDrainBound{10};

long long microsecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

}  // namespace

}  // namespace kelvane

using namespace kelvane;

int main(int argc, char** argv) {
    if (argc != 3 || argv[2][0] != '/') {
        std::fprintf(stderr,
                     "usage: %s size-report|automatic-purge|manual-purge ABSOLUTE_HOME_FOLDER\n",
                     argv[0]);
        return 2;
    }
    const std::string_view operation = argv[1];
    HostProcessDescription host;
    host.homeFolder = argv[2];
    host.bundleIdentifier = "ph.telegra.Telegraph";
    HostProcess::set(host);

    const Clock::time_point start = Clock::now();
    if (operation == "size-report") {
        std::string result = cacheSizeText(CacheOperations().reportCacheSize());
        const long long elapsed = microsecondsSince(start);
        std::printf("result=%s\nelapsed_us=%lld\n", result.c_str(), elapsed);
    } else if (operation == "automatic-purge") {
        autoClearCache();
        std::printf("elapsed_us=%lld\n", microsecondsSince(start));
    } else if (operation == "manual-purge") {
        CacheOperations().clearCache();
        const long long elapsed = microsecondsSince(start);
        if (!LogQueueDrain::wait(kLogDrainBound)) {
            std::fprintf(stderr, "%s: the log did not drain\n", argv[0]);
            return 1;
        }
        std::printf("elapsed_us=%lld\nlogged_us=%lld\n", elapsed, microsecondsSince(start));
    } else {
        std::fprintf(stderr, "%s: unknown operation %s\n", argv[0], argv[1]);
        return 2;
    }
    return 0;
}
