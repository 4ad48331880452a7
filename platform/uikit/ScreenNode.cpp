#include "platform/uikit/ScreenNode.h"

#include <algorithm>

namespace kelvane::inline platform {

namespace {

template <typename Matches>
const ScreenNode* findFirst(const ScreenNode& node, const Matches& matches) {
    if (matches(node)) {
        // Points into the searched tree, so it is valid only while that tree is neither changed
        // nor destroyed.
        return &node;
    }
    for (const ScreenNode& child : node.children) {
        if (const ScreenNode* found = findFirst(child, matches)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

bool ScreenNode::hasState(std::string_view state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
}

const ScreenNode* ScreenNode::findText(std::string_view wanted) const {
    return findFirst(*this, [wanted](const ScreenNode& node) { return node.text == wanted; });
}

const ScreenNode* ScreenNode::findKind(std::string_view wanted) const {
    return findFirst(*this, [wanted](const ScreenNode& node) { return node.kind == wanted; });
}

}  // namespace kelvane::inline platform
