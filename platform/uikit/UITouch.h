#pragma once

// One finger on the screen, as one event reports it: which finger, what it did and where it is.

#include <cstdint>

#include "platform/uikit/CGGeometry.h"

namespace kelvane::inline platform {

enum UITouchPhase : int64_t {
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

struct UITouch {
    // Names the finger from the moment it touches down until it ends or is cancelled.
    uint64_t identifier = 0;
    UITouchPhase phase = UITouchPhaseBegan;
    // In window coordinates.
    CGPoint location;
};

}  // namespace kelvane::inline platform
