#include "sim/ScreenPicture.h"

#include <ranges>

namespace kelvane {

const TapTarget* ScreenPicture::findTarget(std::string_view text) const {
    enum class Match { Whole, Start, Part };
    for (const Match match : {Match::Whole, Match::Start, Match::Part}) {
        for (const TapTarget& target : targets | std::views::reverse) {
            for (const std::string& shown : target.texts) {
                if (match == Match::Whole   ? shown == text
                    : match == Match::Start ? shown.starts_with(text)
                                            : shown.find(text) != std::string::npos) {
                    return &target;
                }
            }
        }
    }
    return nullptr;
}

const TapTarget* ScreenPicture::targetAt(int column, int row) const {
    if (row < 0 || row >= shownRows) {
        return nullptr;
    }
    // Targets are placed in window rows: with windowTop 10, terminal row 3 is window row 13.
    const int windowRow = row + windowTop;
    for (const TapTarget& target : targets | std::views::reverse) {
        if (target.shown && target.area.contains(column, windowRow)) {
            return &target;
        }
    }
    return nullptr;
}

}  // namespace kelvane
