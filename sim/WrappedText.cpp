#include "sim/WrappedText.h"

#include <algorithm>
#include <cstring>

namespace {

bool isAscii(std::string_view bytes) {
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (word & 0x8080808080808080ULL) {
            return false;
        }
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) & 0x80) {
            return false;
        }
    }
    return true;
}

// The length of the code point (or the one invalid byte) that starts at `at`, as decodeUtf8
// reads it.
std::size_t codePointLength(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 1;
    }
    if (at + length > bytes.size()) {
        return 1;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80) {
            return 1;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const bool valid = codePoint >= smallest && codePoint <= 0x10FFFF &&
                       !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    return valid ? length : 1;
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
        const bool ascii = isAscii(paragraph);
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
