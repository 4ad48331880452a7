/*
 * Carries the keyboard focus from one picture to the next, although each picture brings a new list
 * of targets. settle must run on a new picture before the others: it picks the layer's Place and
 * finds its target again by identity, text or position. Every change of focus goes through
 * remember, which stores all three clues for the next settle.
 */
#include "sim/FocusTracker.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace kelvane {

namespace {

// Layers seldom stack more than three deep; a bound keeps a layer that never comes back from
// piling up.
constexpr std::size_t kMostLayers = 16;

}  // namespace

void FocusTracker::settle(const ScreenPicture& picture) {
    if (picture.layer != current_.layer) {
        std::optional<std::size_t> earlier;
        // Searched from the nearest layer down. A match drops that entry and all those above it,
        // since the layers opened over it are gone.
        for (std::size_t i = earlier_.size(); i-- > 0;) {
            if (earlier_[i].layer == picture.layer) {
                earlier = i;
                break;
            }
        }
        if (earlier) {
            current_ = earlier_[*earlier];
            earlier_.resize(*earlier);
        } else {
            earlier_.push_back(current_);
            if (earlier_.size() > kMostLayers) {
                earlier_.erase(earlier_.begin());
            }
            current_ = Place{.layer = picture.layer};
        }
    }
    const std::vector<TapTarget>& targets = picture.targets;
    // The place is left untouched, so a picture that is empty for a moment does not lose the
    // focus.
    if (targets.empty()) {
        return;
    }
    if (!current_.placed) {
        const std::size_t preferred = picture.preferredFocus.value_or(0);
        remember(picture, preferred < targets.size() ? preferred : 0);
        return;
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // A null identity names no object, so two nulls must not count as a match.
        if (targets[i].identity == current_.identity && current_.identity != nullptr) {
            remember(picture, i);
            return;
        }
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!current_.text.empty() && targets[i].texts.front() == current_.text) {
            remember(picture, i);
            return;
        }
    }
    // The nearest place: a rebuilt row or button lies where the old one was.
    std::size_t nearest = 0;
    // A row weighs as much as 1000 columns: a target 30 columns away in the same row scores 30 and
    // beats one directly below, which scores 1000. On a tie the earlier target wins.
    long best = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const CellRect& area = targets[i].highlight;
        const long distance = std::labs(static_cast<long>(area.row - current_.area.row)) * 1000 +
                              std::labs(static_cast<long>(area.column - current_.area.column));
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    remember(picture, nearest);
}

void FocusTracker::move(const ScreenPicture& picture, int step) {
    if (picture.targets.empty()) {
        return;
    }
    const auto count = static_cast<long>(picture.targets.size());
    const long from = current_.placed ? static_cast<long>(current_.index) : 0;
    // The remainder of a negative number is negative in C++, hence the second step: from 0 with
    // step -1 and 5 targets, (-1 + 5) % 5 gives 4.
    remember(picture, static_cast<std::size_t>(((from + step) % count + count) % count));
}

void FocusTracker::moveRow(const ScreenPicture& picture, int step) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < picture.targets.size(); ++i) {
        if (picture.targets[i].within == nullptr) {
            rows.push_back(i);
        }
    }
    if (rows.empty()) {
        return;
    }
    const TapTarget* focusedTarget = focused(picture);
    // A button's within is the identity of its row, so moving from a button counts from the row
    // that holds it.
    const void* row = focusedTarget == nullptr           ? nullptr
                      : focusedTarget->within != nullptr ? focusedTarget->within
                                                         : focusedTarget->identity;
    long at = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (focusedTarget != nullptr && picture.targets[rows[i]].identity == row) {
            at = static_cast<long>(i);
        }
    }
    const long to = std::clamp(at + step, 0L, static_cast<long>(rows.size()) - 1);
    remember(picture, rows[static_cast<std::size_t>(to)]);
}

void FocusTracker::focusOn(const ScreenPicture& picture, const TapTarget& target) {
    for (std::size_t i = 0; i < picture.targets.size(); ++i) {
        // Compared by address: target must be an element of picture.targets itself, as a copy
        // matches nothing and leaves the focus where it is.
        if (&picture.targets[i] == &target) {
            remember(picture, i);
        }
    }
}

const TapTarget* FocusTracker::focused(const ScreenPicture& picture) const {
    if (!current_.placed || current_.layer != picture.layer ||
        current_.index >= picture.targets.size()) {
        return nullptr;
    }
    return &picture.targets[current_.index];
}

void FocusTracker::remember(const ScreenPicture& picture, std::size_t index) {
    const TapTarget& target = picture.targets[index];
    current_.placed = true;
    current_.identity = target.identity;
    current_.text = target.texts.empty() ? std::string() : target.texts.front();
    current_.area = target.highlight;
    current_.index = index;
}

}  // namespace kelvane
