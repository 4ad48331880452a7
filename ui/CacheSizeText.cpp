#include "ui/CacheSizeText.h"

#include <cstdint>

namespace kelvane {

std::string cacheSizeText(const CacheSizeReport& report) {
    switch (report.kind) {
        case CacheSizeReport::Kind::Measured:
            // Passed on unchanged as the signed count.
            return CacheOperations().formatSize(static_cast<int64_t>(report.mediaTotal));
        case CacheSizeReport::Kind::NoAccountMeasured:
            return "0 MB";
        case CacheSizeReport::Kind::BaseUnreadable:
            return kCacheSizeFailedText;
    }
    return kCacheSizeFailedText;
}

}  // namespace kelvane
