#pragma once

// A search of a long text for a pattern, a piece at a time, so that the terminal keeps
// answering while a 100 MB log is searched: each step searches for at most the time it is
// given, and says how far it got. Forward from an offset to the end, then from the start (the
// search wraps); backward the same way the other way round. A pattern without capital letters
// matches either case (of ASCII letters), as a pager's smart case does; one with any matches
// exactly. The text is never copied whole: a case-blind search lowercases one piece at a time.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane {

class TextSearch {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Direction { Forward, Backward };
    enum class Result { Searching, Found, NotFound };

    // Looks for `pattern` from the byte at `from` (forward: a match starting there or later;
    // backward: one starting before it).
    TextSearch(std::string pattern, Direction direction, uint64_t from);

    // Searches on in `text`, which must be the same text each time, for about `budget`.
    Result step(std::string_view text, Clock::duration budget);

    const std::string& pattern() const { return pattern_; }
    Direction direction() const { return direction_; }
    // Once found: where the match starts, and whether the search went round the end for it.
    uint64_t matchStart() const { return match_; }
    bool wrapped() const { return range_ == 1; }
    // How much of the text has been searched, from 0 to 1.
    double progress(std::string_view text) const;

  private:
    // Where a match may start: [begin, end).
    struct Range {
        uint64_t begin;
        uint64_t end;
    };
    // Searches the next piece; whether it matched.
    bool searchPiece(std::string_view text);

    std::string pattern_;
    bool anyCase_;
    Direction direction_;
    uint64_t from_;
    // The range searched now (0, then 1 once the search wrapped), and how far into it: the next
    // piece starts there (forward) or ends there (backward).
    Range ranges_[2] = {};
    int range_ = 0;
    uint64_t cursor_ = 0;
    bool started_ = false;
    bool done_ = false;
    uint64_t searched_ = 0;
    uint64_t match_ = 0;
    std::string lowered_;
};

}  // namespace kelvane
