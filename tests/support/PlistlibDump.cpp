#include "tests/support/PlistlibDump.h"

#include <chrono>

#include "tests/support/Subprocess.h"

namespace kelvane {

namespace {

// In show, bool is tested before int because Python's True is also an int and would print as 1.
constexpr const char* kScript = R"(
import datetime, plistlib, sys
def show(v):
    if isinstance(v, bool): return 'true' if v else 'false'
    if isinstance(v, int): return str(v)
    if isinstance(v, float): return v.hex()
    if isinstance(v, str): return ascii(v)
    if isinstance(v, bytes): return '<' + v.hex() + '>'
    if isinstance(v, datetime.datetime): return v.isoformat()
    if isinstance(v, list): return '[' + ', '.join(show(x) for x in v) + ']'
    if isinstance(v, dict):
        return '{' + ', '.join(ascii(k) + ': ' + show(x) for k, x in sorted(v.items())) + '}'
    return 'unknown ' + type(v).__name__
try:
    with open(sys.argv[1], 'rb') as f:
        root = plistlib.load(f)
except Exception as e:
    print('plistlib failed:', type(e).__name__, e)
    sys.exit(0)
for k, v in sorted(root.items()):
    print(ascii(k), '=', show(v))
)";

}  // namespace

std::optional<std::string> plistlibDump(const std::string& path) {
    // The path travels as an argument, sys.argv[1], so it needs no quoting inside the script.
    SubprocessResult result = runSubprocess({"/usr/bin/env", "python3", "-c", kScript, path}, {},
                                            std::chrono::seconds(30));
    if (result.exitCode != 0) {
        return std::nullopt;  // no python3 (env gives 127), or it could not run
    }
    return result.output;
}

}  // namespace kelvane
