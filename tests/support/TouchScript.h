#pragma once

// Scripts of finger actions on a window, played with real timestamps and the main run loop.
// Finger n touches down at its own spot on a row across the window; a move puts fingers a
// distance to the right of where they touched down.

#include <chrono>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane {

namespace touches {

struct Step {
    enum class Kind { Down, Move, Up, Cancel, Hold };
    Kind kind;
    std::vector<uint64_t> fingers;
    CGFloat distance = 0;                  // move
    std::chrono::milliseconds duration{};  // hold: how long the main run loop runs
};

// Fingers 0 to count - 1.
inline std::vector<uint64_t> fingers(uint64_t count) {
    std::vector<uint64_t> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

inline Step down(std::vector<uint64_t> which) {
    return {Step::Kind::Down, std::move(which)};
}
inline Step move(std::vector<uint64_t> which, CGFloat distance) {
    return {Step::Kind::Move, std::move(which), distance};
}
inline Step up(std::vector<uint64_t> which) {
    return {Step::Kind::Up, std::move(which)};
}
inline Step cancel(std::vector<uint64_t> which) {
    return {Step::Kind::Cancel, std::move(which)};
}
inline Step hold(std::chrono::milliseconds duration) {
    return {Step::Kind::Hold, {}, 0, duration};
}

inline CGPoint spot(uint64_t finger) {
    return {40.0 + 50.0 * static_cast<CGFloat>(finger), 400};
}

inline UIEvent eventFor(const Step& step) {
    UITouchPhase phase = UITouchPhaseBegan;
    switch (step.kind) {
        case Step::Kind::Move:
            phase = UITouchPhaseMoved;
            break;
        case Step::Kind::Up:
            phase = UITouchPhaseEnded;
            break;
        case Step::Kind::Cancel:
            phase = UITouchPhaseCancelled;
            break;
        case Step::Kind::Down:
        case Step::Kind::Hold:
            break;
    }
    UIEvent event{UIEvent::currentTimestamp(), {}};
    for (uint64_t finger : step.fingers) {
        const CGPoint start = spot(finger);
        event.touches.push_back({finger, phase, {start.x + step.distance, start.y}});
    }
    return event;
}

inline void play(UIWindow& window, const std::vector<Step>& script) {
    for (const Step& step : script) {
        if (step.kind == Step::Kind::Hold) {
            MainRunLoop::runFor(step.duration);
        } else {
            window.sendEvent(eventFor(step));
        }
    }
}

}  // namespace touches

}  // namespace kelvane
