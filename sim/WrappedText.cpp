#include "sim/WrappedText.h"

#include <algorithm>
#include <cstring>

#include "platform/foundation/UnicodeConversion.h"

namespace kelvane {

namespace {

constexpr int64_t kLinesPerMark = 64;

}  // namespace

WrappedText::WrappedText(std::string_view text, int width) : width_(std::max(width, 1)) {
    for (uint64_t from = 0; from < text.size(); from = breakAt(text, from).next) {
        if (lineCount_ % kLinesPerMark == 0) {
            marks_.push_back({from, lineCount_});
        }
        ++lineCount_;
    }
}

WrappedText::Break WrappedText::breakAt(std::string_view text, uint64_t from) const {
    const auto cells = static_cast<uint64_t>(width_);
    // Most of a log is ASCII: then a line is at most `width` bytes up to a line feed.
    const uint64_t reach = std::min<uint64_t>(text.size(), from + cells);
    const void* feed = std::memchr(text.data() + from, '\n', reach - from);
    const uint64_t stop = feed != nullptr
                              ? static_cast<uint64_t>(static_cast<const char*>(feed) - text.data())
                              : reach;
    if (skipASCII(text.substr(0, stop), from) == stop) {
        if (feed != nullptr) {
            return {stop, stop + 1};
        }
        // A full line: the line feed right after it, if any, ends it.
        return {stop, stop < text.size() && text[stop] == '\n' ? stop + 1 : stop};
    }
    uint64_t at = from;
    for (uint64_t inLine = 0; at < text.size() && inLine < cells; ++inLine) {
        if (text[at] == '\n') {
            return {at, at + 1};
        }
        const std::optional<UTF8Sequence> sequence = utf8SequenceAt(text, at);
        at += sequence ? sequence->length : 1;
    }
    return {at, at < text.size() && text[at] == '\n' ? at + 1 : at};
}

uint64_t WrappedText::lineStart(std::string_view text, int64_t index) const {
    const Mark& mark = marks_[static_cast<std::size_t>(index / kLinesPerMark)];
    uint64_t from = mark.start;
    for (int64_t line = mark.line; line < index; ++line) {
        from = breakAt(text, from).next;
    }
    return from;
}

std::string_view WrappedText::line(std::string_view text, int64_t index) const {
    const uint64_t from = lineStart(text, index);
    return text.substr(from, breakAt(text, from).end - from);
}

std::vector<std::string_view> WrappedText::lines(std::string_view text, int64_t first,
                                                 int64_t count) const {
    std::vector<std::string_view> shown;
    first = std::max<int64_t>(first, 0);
    const int64_t last = std::min(lineCount_, first + std::max<int64_t>(count, 0));
    if (first >= last) {
        return shown;
    }
    uint64_t from = lineStart(text, first);
    for (int64_t index = first; index < last; ++index) {
        const Break found = breakAt(text, from);
        shown.push_back(text.substr(from, found.end - from));
        from = found.next;
    }
    return shown;
}

int64_t WrappedText::lineAt(std::string_view text, uint64_t offset) const {
    if (marks_.empty()) {
        return 0;
    }
    auto after =
        std::upper_bound(marks_.begin(), marks_.end(), offset,
                         [](uint64_t wanted, const Mark& mark) { return wanted < mark.start; });
    const Mark& mark = *(after == marks_.begin() ? after : after - 1);
    uint64_t from = mark.start;
    for (int64_t line = mark.line; line + 1 < lineCount_; ++line) {
        const uint64_t next = breakAt(text, from).next;
        if (offset < next) {
            return line;
        }
        from = next;
    }
    return lineCount_ - 1;
}

}  // namespace kelvane
