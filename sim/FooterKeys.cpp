/*
 * Chooses the key hints for the screen shown and shortens them to a width. footerKeys and
 * helpFooterKeys give the lists in display order, and fitFooter uses each key's use value only to
 * decide what to shorten or drop first.
 */
#include "sim/FooterKeys.h"

#include <algorithm>
#include <numeric>

#include "sim/Utf8.h"

namespace kelvane {

namespace {

const FooterKey kQuit{"q: quit", "q: quit", 0};
const FooterKey kKeys{"?: keys", "?: keys", 3};

// A form is 2 for the long text, 1 for the short one and 0 for left out; a key left out takes no
// separator either.
std::string joined(const std::vector<FooterKey>& keys, const std::vector<int>& forms) {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (forms[i] == 0) {
            continue;
        }
        text += (text.empty() ? "" : "  ") + (forms[i] == 2 ? keys[i].text : keys[i].shortText);
    }
    return text;
}

}  // namespace

std::vector<FooterKey> footerKeys(ScreenKind kind, bool busy) {
    if (busy) {
        return {{"clearing the cache: the screen waits for it", "clearing the cache", 1}, kQuit};
    }
    switch (kind) {
        case ScreenKind::App:
            return {{"f: hold four fingers (a second opens the settings)", "f: settings", 0},
                    {"F: keep them down", "F: keep down", 4},
                    kKeys,
                    kQuit};
        case ScreenKind::Table:
            return {{"↑↓: rows", "↑↓", 1},
                    {"→ Tab: the row's button", "→: button", 2},
                    {"Enter: open", "Enter", 1},
                    {"Esc: close", "Esc", 2},
                    kKeys,
                    kQuit};
        case ScreenKind::Text:
            return {{"Space b: page", "Space b", 2},   {"/: search", "/", 1},
                    {"n N: next, previous", "n N", 3}, {"g G: ends", "g G", 4},
                    {"q: back", "q: back", 0},         kKeys};
        case ScreenKind::Alert:
            return {{"← →: actions", "← →", 2},
                    {"Enter: choose", "Enter", 1},
                    {"Esc: cancel", "Esc", 1},
                    kQuit};
        case ScreenKind::Menu:
            return {{"↑↓ Home End: items", "↑↓", 2},
                    {"Enter: pick", "Enter", 1},
                    {"Esc: close", "Esc", 1},
                    kQuit};
    }
    return {kQuit};
}

std::vector<FooterKey> helpFooterKeys() {
    return {{"↑↓ PgUp PgDn: scroll", "↑↓", 1}, {"any other key: close", "other: close", 0}};
}

std::string fitFooter(const std::vector<FooterKey>& keys, int cells) {
    // Every key the long way; then, least useful first, each the short way, then not at all.
    std::vector<int> forms(keys.size(), 2);
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // The highest use comes first, and equal keys keep their order, so the leftmost of them is
    // shortened first.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a].use > keys[b].use; });
    for (const std::size_t key : order) {
        for (const int form : {1, 0}) {
            // Measured before each cut, so no more is cut than needed. The menu's keys take 52
            // cells, counting an arrow as one; for 40 cells, shortening the arrows' key alone
            // gives 36 and the rest stays long.
            if (cellsIn(joined(keys, forms)) <= cells) {
                return joined(keys, forms);
            }
            forms[key] = form;
        }
    }
    // Reached once the last key is dropped too, or with no keys at all, so the result is empty.
    return joined(keys, forms);
}

}  // namespace kelvane
