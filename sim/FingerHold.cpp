/*
 * Turns single key presses into a four-finger hold with a start and an end. hold and toggleKeep
 * put the fingers down through touches_, and update, called repeatedly with the current time,
 * lifts them once liftAt has passed. kept_ switches that deadline off.
 */
#include "sim/FingerHold.h"

#include <algorithm>
#include <cstdio>

namespace kelvane {

namespace {

constexpr std::size_t kFingers = 4;

double seconds(MainRunLoop::Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

}  // namespace

// A repeat moves only lastPress_, so downAt_ still dates the touch. After F, it turns the kept
// fingers back into a timed hold.
void FingerHold::hold(UIWindow& window, Clock::time_point now) {
    if (!down()) {
        touches_.touchDown(window, kFingers);
        downAt_ = now;
    }
    kept_ = false;
    lastPress_ = now;
}

void FingerHold::toggleKeep(UIWindow& window, Clock::time_point now) {
    if (down() && kept_) {
        touches_.liftAll(window);
        kept_ = false;
        return;
    }
    if (!down()) {
        touches_.touchDown(window, kFingers);
        downAt_ = now;
    }
    kept_ = true;
}

bool FingerHold::update(UIWindow& window, Clock::time_point now) {
    const std::optional<Clock::time_point> lift = liftAt();
    if (!lift || now < *lift) {
        return false;
    }
    touches_.liftAll(window);
    return true;
}

std::optional<FingerHold::Clock::time_point> FingerHold::liftAt() const {
    if (!down() || kept_) {
        return std::nullopt;
    }
    // One press at 0 ms lifts at max(1200, 600) = 1200 ms; with repeats until 2000 ms it lifts at
    // 2600 ms.
    return std::max(downAt_ + kHold, lastPress_ + kRepeatGap);
}

std::string FingerHold::note(Clock::time_point now) const {
    char text[128];
    if (kept_) {
        std::snprintf(text, sizeof text, "%zu fingers kept down for %.1f s (F lifts them)",
                      touches_.fingersDown(), seconds(now - downAt_));
    } else {
        std::snprintf(text, sizeof text,
                      "%zu fingers down for %.1f s: they lift by themselves (F keeps them down)",
                      touches_.fingersDown(), seconds(now - downAt_));
    }
    return text;
}

}  // namespace kelvane
