#pragma once

// Pins a view to its container: four constraints, in order top, leading, trailing and bottom,
// each anchor of `view` equal to the same anchor of `container`, activated together. `view` must
// already be a subview of `container`.

#include <memory>

#include "platform/uikit/UIView.h"

namespace kelvane {

void pinToEdges(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& container);

}  // namespace kelvane
