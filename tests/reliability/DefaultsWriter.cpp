// A process that writes the user defaults of the home folder it is given, for tests that run
// several writers at once or kill one in the middle of a write:
//   defaults_writer HOME KEY COUNT
// sets KEY to 0, 1, ... COUNT - 1 in the standard user defaults of the host "ph.telegra.Telegraph"
// at HOME, one write each, and writes forever when COUNT is 0. Exit status 0 when every value
// was stored, 1 when one was not, 2 for bad arguments.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/foundation/HostProcess.h"
#include "platform/foundation/NSUserDefaults.h"

using namespace kelvane;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s HOME KEY COUNT\n", argv[0]);
        return 2;
    }
    HostProcessDescription host;
    host.homeFolder = argv[1];
    host.bundleIdentifier = "ph.telegra.Telegraph";
    HostProcess::set(host);
    const std::string key = argv[2];
    const long count = std::strtol(argv[3], nullptr, 10);
    std::shared_ptr<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
    bool stored = true;
    for (long value = 0; count == 0 || value < count; ++value) {
        defaults->setInteger(value, key);
        if (!defaults->synchronize()) {
            std::fprintf(stderr, "value %ld was not stored\n", value);
            stored = false;
        }
    }
    return stored ? 0 : 1;
}
