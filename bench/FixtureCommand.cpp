// kelvane-bench-fixture HOME COUNT: builds (or makes whole again) the media fixture of COUNT
// entries under the home folder HOME and prints what it holds, one "key=value" a line:
// media, entries, purgeable, total_bytes, purgeable_bytes.

#include <charconv>
#include <cstdio>
#include <cstring>

#include "bench/MediaFixture.h"

using namespace kelvane;

int main(int argc, char** argv) {
    std::size_t count = 0;
    if (argc != 3 || argv[1][0] != '/' ||
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), count).ec != std::errc{}) {
        std::fprintf(stderr, "usage: %s ABSOLUTE_HOME_FOLDER ENTRY_COUNT\n", argv[0]);
        return 2;
    }
    MediaFixture fixture(argv[1], count);
    auto filled = fixture.fill();
    if (!filled) {
        std::fprintf(stderr, "%s: %s\n", argv[0], filled.error().c_str());
        return 1;
    }
    std::printf("media=%s\nentries=%zu\npurgeable=%zu\ntotal_bytes=%llu\npurgeable_bytes=%llu\n",
                fixture.mediaFolder().c_str(), fixture.count(), fixture.purgeableCount(),
                static_cast<unsigned long long>(fixture.totalBytes()),
                static_cast<unsigned long long>(fixture.purgeableBytes()));
    return 0;
}
