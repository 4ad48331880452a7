#include "sim/TextSearch.h"

#include <algorithm>

namespace kelvane {

namespace {

// The bytes one piece searches: about a millisecond of work, so a step keeps to its time.
constexpr uint64_t kPiece = 1 << 20;

// Without a branch, so that a piece is lowered many bytes at a time.
char lowered(char character) {
    const auto byte = static_cast<unsigned char>(character);
    return static_cast<char>(byte + (static_cast<unsigned char>(byte - 'A') < 26 ? 32 : 0));
}

}  // namespace

TextSearch::TextSearch(std::string pattern, Direction direction, uint64_t from)
    : pattern_(std::move(pattern)),
      anyCase_(std::none_of(pattern_.begin(), pattern_.end(),
                            [](char character) { return character >= 'A' && character <= 'Z'; })),
      direction_(direction),
      from_(from) {}

TextSearch::Result TextSearch::step(std::string_view text, Clock::duration budget) {
    if (pattern_.empty() || pattern_.size() > text.size()) {
        return Result::NotFound;
    }
    if (!started_) {
        // Forward: from `from` to the last place a match fits, then from the start; backward:
        // from before `from` down to the start, then from the end.
        const uint64_t starts = text.size() - pattern_.size() + 1;
        const uint64_t from = std::min(from_, starts);
        const Range before{0, from};
        const Range after{from, starts};
        ranges_[0] = direction_ == Direction::Forward ? after : before;
        ranges_[1] = direction_ == Direction::Forward ? before : after;
        cursor_ = direction_ == Direction::Forward ? ranges_[0].begin : ranges_[0].end;
        started_ = true;
    }
    const Clock::time_point until = Clock::now() + budget;
    while (!done_) {
        if (searchPiece(text)) {
            return Result::Found;
        }
        if (!done_ && Clock::now() >= until) {
            return Result::Searching;
        }
    }
    return Result::NotFound;
}

bool TextSearch::searchPiece(std::string_view text) {
    const Range& range = ranges_[range_];
    const bool forward = direction_ == Direction::Forward;
    // The match starts of this piece: [first, last).
    const uint64_t first =
        forward ? cursor_ : std::max(range.begin, cursor_ - std::min(cursor_, kPiece));
    const uint64_t last = forward ? std::min(range.end, cursor_ + kPiece) : cursor_;
    if (first < last) {
        const std::string_view piece = text.substr(first, last - first + pattern_.size() - 1);
        std::string_view haystack = piece;
        if (anyCase_) {
            lowered_.assign(piece);
            std::transform(lowered_.begin(), lowered_.end(), lowered_.begin(), lowered);
            haystack = lowered_;
        }
        const std::size_t found = forward ? haystack.find(pattern_) : haystack.rfind(pattern_);
        if (found != std::string_view::npos) {
            match_ = first + found;
            done_ = true;
            return true;
        }
        searched_ += last - first;
    }
    cursor_ = forward ? last : first;
    if (cursor_ == (forward ? range.end : range.begin)) {
        if (range_ == 1) {
            done_ = true;
        } else {
            range_ = 1;
            cursor_ = forward ? ranges_[1].begin : ranges_[1].end;
        }
    }
    return false;
}

double TextSearch::progress(std::string_view text) const {
    return text.empty()
               ? 1.0
               : std::min(1.0, static_cast<double>(searched_) / static_cast<double>(text.size()));
}

}  // namespace kelvane
