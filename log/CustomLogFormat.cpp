#include "log/CustomLogFormat.h"

#include <string_view>

#include "log/FormatConversion.h"

namespace kelvane {

std::string customLogMessage(const char* format, va_list arguments) {
    if (format == nullptr) {
        return "";
    }
    const std::string_view pattern(format);
    va_list remaining;
    va_copy(remaining, arguments);
    std::string text;
    size_t index = 0;
    while (index < pattern.size()) {
        const size_t percent = pattern.find('%', index);
        if (percent == std::string_view::npos) {
            text.append(pattern.substr(index));
            break;
        }
        text.append(pattern.substr(index, percent - index));
        const FormatConversion conversion = FormatConversion::parse(pattern, percent);
        if (conversion.wellFormed()) {
            conversion.append(text, &remaining);
        } else {
            // Copied as it stands up to where it goes wrong; the format goes on from there.
            text.append(pattern.substr(percent, conversion.end() - percent));
        }
        index = conversion.end();
    }
    va_end(remaining);
    return text;
}

}  // namespace kelvane
