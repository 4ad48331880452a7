#include "core/HeldLogLines.h"

#include <cstring>

#include "log/DiagnosticLog.h"

namespace kelvane {

void HeldLogLines::hold(std::string_view value) {
    values_.append(value);
    values_.push_back('\0');
}

void HeldLogLines::write() {
    for (std::size_t next = 0; next < values_.size();) {
        const char* value = values_.c_str() + next;
        customLog(format_, value);
        next += std::strlen(value) + 1;
    }
    drop();
}

void HeldLogLines::drop() {
    values_.clear();
    values_.shrink_to_fit();
}

}  // namespace kelvane
