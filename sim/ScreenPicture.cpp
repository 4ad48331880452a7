#include "sim/ScreenPicture.h"

#include <ranges>

const TapTarget* ScreenPicture::findTarget(std::string_view text) const {
    enum class Match { whole, start, part };
    for (const Match match : {Match::whole, Match::start, Match::part}) {
        for (const TapTarget& target : targets | std::views::reverse) {
            for (const std::string& shown : target.texts) {
                if (match == Match::whole   ? shown == text
                    : match == Match::start ? shown.starts_with(text)
                                            : shown.find(text) != std::string::npos) {
                    return &target;
                }
            }
        }
    }
    return nullptr;
}

const TapTarget* ScreenPicture::targetAt(int column, int row) const {
    for (const TapTarget& target : targets | std::views::reverse) {
        if (target.area.contains(column, row)) {
            return &target;
        }
    }
    return nullptr;
}
