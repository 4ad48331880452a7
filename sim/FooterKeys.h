#pragma once

// The footer on the rule below the window: the keys that work on what is shown, fitted to the
// width. Each key has a long and a short way to say it and a use; when the width is short, the
// least useful keys are said the short way first, then left out, so that `q` and the screen's
// main keys stay in sight.

#include <string>
#include <vector>

#include "sim/ScreenPicture.h"

namespace kelvane {

struct FooterKey {
    std::string text;
    std::string shortText;
    // Lower is more useful: kept longer.
    int use = 0;
};

// The keys that work on a screen of that kind; `busy` when the work overlay covers it.
std::vector<FooterKey> footerKeys(ScreenKind kind, bool busy);
// The keys of the help list while it is shown.
std::vector<FooterKey> helpFooterKeys();

// The keys that fit in `cells`, in their order, two blanks apart.
std::string fitFooter(const std::vector<FooterKey>& keys, int cells);

}  // namespace kelvane
