#include "tests/support/PropertyListTree.h"

#include <set>
#include <utility>
#include <vector>

namespace kelvane {

bool sameTree(const PropertyList& first, PropertyList::Index a, const PropertyList& second,
              PropertyList::Index b) {
    std::vector<std::pair<PropertyList::Index, PropertyList::Index>> pending{{a, b}};
    // Pairs already compared: a shared object is compared once, so sharing costs nothing.
    std::set<std::pair<PropertyList::Index, PropertyList::Index>> compared;
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        // With 30 nested arrays that each hold the next one twice, this inspects 31 pairs instead
        // of 2^30 leaf pairs.
        if (!compared.insert({left, right}).second) {
            continue;
        }
        const PropertyList::Object& x = first.object(left);
        const PropertyList::Object& y = second.object(right);
        if (x.kind != y.kind || x.size != y.size || x.bits != y.bits || x.count != y.count ||
            first.text(x) != second.text(y) || first.bytes(x) != second.bytes(y)) {
            return false;
        }
        std::span<const PropertyList::Index> xs = first.items(x);
        std::span<const PropertyList::Index> ys = second.items(y);
        // The bound comes from the left side alone, so it relies on the kinds and counts having
        // matched above.
        for (std::size_t i = 0; i < xs.size(); ++i) {
            pending.emplace_back(xs[i], ys[i]);
        }
    }
    return true;
}

}  // namespace kelvane
