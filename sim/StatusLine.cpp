/*
 * Joins a status line's parts into one text and, when that needs more cells than there are,
 * shortens the parts that may be cut, from the last to the first, before the end of the whole is
 * cut.
 */
#include "sim/StatusLine.h"

#include <algorithm>

#include "sim/TextFit.h"
#include "sim/Utf8.h"

namespace kelvane {

namespace {

// A name or path given way to keeps at least this many cells, "…" included.
constexpr int kShortestName = 8;

}  // namespace

std::string StatusLine::text() const {
    std::string joined;
    for (const StatusPart& part : parts) {
        joined += part.text;
    }
    return joined;
}

std::string StatusLine::fitted(int cells) const {
    const std::vector<StatusPart>& order =
        valuesFirst.empty() || cellsIn(text()) <= cells ? parts : valuesFirst;
    std::vector<std::string> shown;
    int total = 0;
    for (const StatusPart& part : order) {
        shown.push_back(part.text);
        total += cellsIn(part.text);
    }
    // The last names give way first: they say least.
    for (std::size_t i = order.size(); i-- > 0 && total > cells;) {
        if (order[i].cut == StatusPart::Cut::Never) {
            continue;
        }
        const int had = cellsIn(shown[i]);
        // Takes off what is over but leaves kShortestName cells, or all of a shorter text: a
        // 20-cell name keeps max(8, 20 - 5) = 15 when the line is 5 over, and 8 when it is 30
        // over.
        const int keep = std::max(std::min(had, kShortestName), had - (total - cells));
        shown[i] = order[i].cut == StatusPart::Cut::End ? cutEnd(shown[i], keep)
                                                        : cutStart(shown[i], keep);
        total -= had - cellsIn(shown[i]);
    }
    std::string joined;
    for (const std::string& part : shown) {
        joined += part;
    }
    return cutEnd(joined, cells);
}

}  // namespace kelvane
