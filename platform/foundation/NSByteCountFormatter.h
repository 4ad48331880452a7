#pragma once

// Renders byte counts for display as a count and a unit ("104.9 MB", "1.07 GB"), the way the
// device's formatter does in the file count style with an English locale.

#include <cstdint>
#include <string>

namespace kelvane::inline platform {

enum NSByteCountFormatterCountStyle : int64_t {
    // Decimal units: 1 MB is 1,000,000 bytes and 1 GB is 1,000,000,000 bytes.
    NSByteCountFormatterCountStyleFile = 0,
};

// The units a count may be shown in, as a bit set.
enum NSByteCountFormatterUnits : uint64_t {
    // Every unit this formatter renders.
    NSByteCountFormatterUseDefault = 0,
    NSByteCountFormatterUseMB = 4,
    NSByteCountFormatterUseGB = 8,
};

class NSByteCountFormatter {
  public:
    NSByteCountFormatterCountStyle countStyle() const { return countStyle_; }
    void setCountStyle(NSByteCountFormatterCountStyle style) { countStyle_ = style; }

    uint64_t allowedUnits() const { return allowedUnits_; }
    void setAllowedUnits(uint64_t units) { allowedUnits_ = units; }

    bool includesUnit() const { return includesUnit_; }
    void setIncludesUnit(bool includesUnit) { includesUnit_ = includesUnit; }

    bool includesCount() const { return includesCount_; }
    void setIncludesCount(bool includesCount) { includesCount_ = includesCount; }

    // The count in the largest allowed unit that the exact count reaches, else in the smallest
    // allowed unit (1 byte reads "0 MB", 999,999,999 bytes "1,000 MB"): one fraction digit for
    // MB, two for GB, rounded half to even on the last shown digit, trailing zeros dropped,
    // thousands grouped with ",". A negative count carries a minus sign unless it rounds to
    // zero. Zero bytes read "Zero KB", whatever the allowed units.
    std::string stringFromByteCount(int64_t byteCount) const;

  private:
    NSByteCountFormatterCountStyle countStyle_ = NSByteCountFormatterCountStyleFile;
    uint64_t allowedUnits_ = NSByteCountFormatterUseDefault;
    bool includesUnit_ = true;
    bool includesCount_ = true;
};

}  // namespace kelvane::inline platform
