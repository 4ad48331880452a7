#include "sim/WrappedText.h"

#include <algorithm>
#include <cstring>

#include "platform/foundation/UnicodeConversion.h"

namespace kelvane {

namespace {

// The length of the code point (or the one invalid byte) that starts at `at`, as decodeUtf8
// reads it.
std::size_t codePointLength(std::string_view bytes, std::size_t at) {
    const std::optional<UTF8Sequence> sequence = utf8SequenceAt(bytes, at);
    return sequence ? sequence->length : 1;
}

}  // namespace

WrappedText::WrappedText(std::string_view text, int width) : width_(std::max(width, 1)) {
    const auto cells = static_cast<uint64_t>(width_);
    uint64_t start = 0;
    while (start < text.size()) {
        const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
        const uint64_t end =
            found != nullptr ? static_cast<uint64_t>(static_cast<const char*>(found) - text.data())
                             : text.size();
        const std::string_view paragraph = text.substr(start, end - start);
        const bool ascii = skipASCII(paragraph, 0) == paragraph.size();
        int64_t lines = 1;
        if (ascii) {
            lines =
                std::max<int64_t>(1, static_cast<int64_t>((paragraph.size() + cells - 1) / cells));
        } else {
            std::vector<uint64_t> starts;
            uint64_t inLine = 0;
            for (std::size_t at = 0; at < paragraph.size(); at += codePointLength(paragraph, at)) {
                if (inLine == cells) {
                    starts.push_back(start + at);
                    inLine = 0;
                }
                ++inLine;
            }
            lines += static_cast<int64_t>(starts.size());
            if (!starts.empty()) {
                breaks_.emplace(paragraphs_.size(), std::move(starts));
            }
        }
        paragraphs_.push_back({start, lineCount_, ascii});
        lineCount_ += lines;
        lastEnd_ = end;
        start = end + 1;
    }
}

uint64_t WrappedText::endOf(std::size_t paragraph) const {
    return paragraph + 1 < paragraphs_.size() ? paragraphs_[paragraph + 1].start - 1 : lastEnd_;
}

std::string_view WrappedText::line(std::string_view text, int64_t index) const {
    auto after = std::upper_bound(
        paragraphs_.begin(), paragraphs_.end(), index,
        [](int64_t wanted, const Paragraph& paragraph) { return wanted < paragraph.firstLine; });
    const Paragraph& paragraph = *(after - 1);
    const auto number = static_cast<std::size_t>(after - 1 - paragraphs_.begin());
    const auto sub = static_cast<uint64_t>(index - paragraph.firstLine);
    const uint64_t end = endOf(number);
    uint64_t from = paragraph.start;
    uint64_t to = end;
    if (paragraph.ascii) {
        from = paragraph.start + sub * static_cast<uint64_t>(width_);
        to = std::min(end, from + static_cast<uint64_t>(width_));
    } else if (auto found = breaks_.find(number); found != breaks_.end()) {
        const std::vector<uint64_t>& starts = found->second;
        if (sub > 0) {
            from = starts[sub - 1];
        }
        if (sub < starts.size()) {
            to = starts[sub];
        }
    }
    return text.substr(from, to - from);
}

}  // namespace kelvane
