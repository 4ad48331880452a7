#include "platform/foundation/NSByteCountFormatter.h"

#include <array>

namespace kelvane::inline platform {

namespace {

struct Unit {
    uint64_t mask;
    uint64_t bytes;
    int fractionDigits;
    const char* name;
};

// Smallest first.
constexpr std::array<Unit, 2> kUnits{{
    {NSByteCountFormatterUseMB, 1'000'000, 1, "MB"},
    {NSByteCountFormatterUseGB, 1'000'000'000, 2, "GB"},
}};

uint64_t powerOfTen(int exponent) {
    uint64_t result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 10;
    }
    return result;
}

// The count in the unit's last shown digit (tenths of MB, hundredths of GB), rounded half to
// even like the platform's number formatting. Works on the quotient and remainder, so no count
// overflows.
uint64_t shownDigits(uint64_t magnitude, const Unit& unit) {
    const uint64_t step = unit.bytes / powerOfTen(unit.fractionDigits);
    uint64_t quotient = magnitude / step;
    const uint64_t remainder = magnitude % step;
    const uint64_t half = step / 2;
    if (remainder > half || (remainder == half && quotient % 2 == 1)) {
        ++quotient;
    }
    return quotient;
}

// "1,234" from 1234.
std::string grouped(uint64_t number) {
    std::string digits = std::to_string(number);
    std::string result;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            result += ',';
        }
        result += digits[i];
    }
    return result;
}

// "104.9" from 1049 tenths; "734" from 7340 tenths; "-0.5" from 5 negative tenths.
std::string decimalString(bool negative, uint64_t digits, int fractionDigits) {
    const uint64_t scale = powerOfTen(fractionDigits);
    std::string result = negative ? "-" : "";
    result += grouped(digits / scale);
    std::string fraction = std::to_string(digits % scale);
    fraction.insert(0, static_cast<size_t>(fractionDigits) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    if (!fraction.empty()) {
        result += '.';
        result += fraction;
    }
    return result;
}

std::string joined(const std::string& count, const std::string& unit, bool includesCount,
                   bool includesUnit) {
    if (includesCount && includesUnit) {
        return count + " " + unit;
    }
    return includesCount ? count : includesUnit ? unit : "";
}

}  // namespace

std::string NSByteCountFormatter::stringFromByteCount(int64_t byteCount) const {
    if (byteCount == 0) {
        return joined("Zero", "KB", includesCount_, includesUnit_);
    }
    // Bits of units that this formatter does not render are ignored; without any rendered unit
    // every one is allowed.
    uint64_t allowed = allowedUnits_;
    bool anyRendered = false;
    for (const Unit& unit : kUnits) {
        anyRendered = anyRendered || (allowed & unit.mask) != 0;
    }
    if (!anyRendered) {
        allowed = ~uint64_t{0};
    }

    // The magnitude of INT64_MIN is representable only as an unsigned number.
    const uint64_t magnitude = byteCount < 0 ? uint64_t{0} - static_cast<uint64_t>(byteCount)
                                             : static_cast<uint64_t>(byteCount);

    // The largest allowed unit that the exact count reaches, else the smallest allowed one:
    // 999,999,999 bytes stay in megabytes ("1,000 MB") and 1 byte reads "0 MB". Rounding comes
    // after the choice, so it never moves a count into a larger unit.
    const Unit* chosen = nullptr;
    for (const Unit& unit : kUnits) {
        if ((allowed & unit.mask) != 0 && (chosen == nullptr || magnitude >= unit.bytes)) {
            chosen = &unit;
        }
    }
    const uint64_t digits = shownDigits(magnitude, *chosen);

    // A negative count that rounds to zero reads "0 MB", not "-0 MB".
    const std::string count =
        decimalString(byteCount < 0 && digits != 0, digits, chosen->fractionDigits);
    return joined(count, chosen->name, includesCount_, includesUnit_);
}

}  // namespace kelvane::inline platform
