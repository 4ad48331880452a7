#pragma once

// Prints a size report as what it says in a test's failure message, not as its bytes. Only for
// tests that see core/.

#include <ostream>

#include "core/CacheOperations.h"

namespace kelvane {

inline void PrintTo(const CacheSizeReport& report, std::ostream* out) {
    switch (report.kind) {
        case CacheSizeReport::Kind::Measured:
            *out << "measured " << report.mediaTotal << " bytes";
            return;
        case CacheSizeReport::Kind::NoAccountMeasured:
            *out << "no account measured";
            return;
        case CacheSizeReport::Kind::BaseUnreadable:
            *out << "base path unreadable";
            return;
    }
}

}  // namespace kelvane
