#pragma once

// One conversion of a printf-style format, such as "%-08.3lf" or "%@": parsed from the format
// without touching any argument, then formatted by taking exactly the arguments that it names.

#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

class FormatConversion {
  public:
    // Parses the conversion whose "%" stands at `start`.
    static FormatConversion parse(std::string_view format, size_t start);

    // False when the conversion is malformed or cut off by the end of the format.
    bool wellFormed() const { return argument_.has_value(); }

    // Where the format goes on: just past a well-formed conversion, else at the character where
    // it goes wrong (the format's size when it ends too early).
    size_t end() const { return end_; }

    // Takes the arguments (width, precision, value) of a well-formed conversion from `arguments`
    // and appends its text.
    void append(std::string& text, va_list* arguments) const;

  private:
    // The type an argument is taken as.
    enum class Argument {
        None,  // "%%"
        Int,
        Long,
        LongLong,
        IntMax,
        SignedSize,
        PointerDifference,
        UnsignedInt,
        UnsignedLong,
        UnsignedLongLong,
        UnsignedIntMax,
        Size,
        UnsignedPointerDifference,
        WideCharacter,
        Double,
        LongDouble,
        String,
        WideString,
        Object,
        Pointer,
        Ignored,  // "%n": a pointer that is never written through
    };

    static std::optional<Argument> argumentFor(std::string_view length, char conversion);

    // The conversion handed to snprintf: "%", flags, "*", optionally ".*", length,
    // conversion.
    std::string printfDirective(bool leftAligned, bool withPrecision) const;

    template <typename T>
    void appendValue(std::string& text, int width, bool leftAligned, int precision, T value) const;

    std::string flags_;
    bool widthFromArgument_ = false;
    int width_ = 0;
    bool precisionFromArgument_ = false;
    bool hasPrecision_ = false;
    int precision_ = 0;
    std::string_view length_;  // a constant: "hh", "l", ...
    char conversionCharacter_ = '\0';
    std::optional<Argument> argument_;
    size_t end_ = 0;
};

}  // namespace kelvane
