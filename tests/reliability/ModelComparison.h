#pragma once

// One hostile tree, built twice: the library's walk runs on one copy in a fresh host process with
// a time bound, the reference model on the other, and the two are compared: what is left (path,
// type, size, mode, owner), the sentinels (bytes, mode, owner), the log lines in order, the size
// string, and that the host is idle once the walk has ended. A tree that shows a difference can
// be shrunk, an entry at a time, to one that still shows it.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/reliability/HostileTree.h"
#include "tests/reliability/Prediction.h"

namespace kelvane {

struct ModelSetup {
    std::string walkHost;   // tests/reliability/WalkHost.cpp
    std::string walkModel;  // tests/reliability/WalkModelMain.cpp
    std::string tweak;
    hostiletree::Owners owners;
    // How long a walk of a generated tree may take before the host counts as stuck; the
    // automatic purge gets its 2 s of delay besides.
    std::chrono::seconds walkBound{6};
    // The automatic purge runs at once, on the same queue, in a host that links the library
    // instead of loading the tweak: shrinking then spends no 2 s of delay on each tree.
    bool automaticPurgeAtOnce = false;
};

// What kind of difference and what it is. A shrunk tree is held to the same kind and signature:
// the first line or entry that differs, with the home folder's path left out.
struct Difference {
    enum class Kind {
        HostDidNotEnd,
        HostBusy,
        LeftEntries,
        LogLines,
        SizeString,
        Sentinels,
        Setup
    };
    Kind kind;
    std::string detail;
    std::string signature;
};

const char* nameOf(WalkOperation operation);
const char* nameOf(Difference::Kind kind);

std::vector<Difference> compareWithModel(const hostiletree::Tree& tree, WalkOperation operation,
                                         const ModelSetup& setup);

// The smallest tree found within `budget`, removing entries (the largest parts first) as long as
// a difference of the same kind and signature remains; the automatic purge runs at once meanwhile.
hostiletree::Tree shrink(const hostiletree::Tree& tree, WalkOperation operation,
                         const ModelSetup& setup, const Difference& difference,
                         std::chrono::seconds budget);

// The differences, one a paragraph, for a report.
std::string describe(const std::vector<Difference>& differences);

}  // namespace kelvane
