#include "sim/ScriptRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/UIWindow.h"
#include "sim/HostApp.h"
#include "sim/LogSearch.h"
#include "sim/ScreenActions.h"
#include "sim/SimScreen.h"

namespace kelvane {

namespace {

// How often a waiting command looks at the screen again while nothing is queued on the main
// thread.
constexpr auto kPoll = std::chrono::milliseconds(20);

// How long a tap waits for what it taps to be reachable.
constexpr double kTapPatienceSeconds = 5;

// Longer than any script runs, short enough that the clock can count a deadline that far off:
// a longer wait is this long.
constexpr double kLongestWaitSeconds = 1e9;

// The cap is applied before the cast, so a huge number of seconds can't overflow the integer.
// Adding 0.5 rounds to the nearest millisecond: 0.0007 s gives 0.7 + 0.5 = 1.2, which is cut to 1
// ms.
std::chrono::milliseconds millisecondsOf(double seconds) {
    return std::chrono::milliseconds(
        static_cast<int64_t>(std::min(seconds, kLongestWaitSeconds) * 1000 + 0.5));
}

// A stream drops trailing zeros, so 5 reads "5 s" and 0.5 reads "0.5 s"; std::to_string would
// print six decimals.
std::string describeSeconds(double seconds) {
    std::ostringstream text;
    text << seconds << " s";
    return text.str();
}

const auto kTapPatience = millisecondsOf(kTapPatienceSeconds);

}  // namespace

int ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& command : commands) {
        if (command.kind == ScriptCommand::Kind::Quit) {
            break;
        }
        if (!runCommand(command)) {
            return 1;
        }
        // Let what the command started (presentations, work queued on the main queue) happen.
        MainRunLoop::runOnce(std::chrono::milliseconds(0));
        changed_ = true;
    }
    return 0;
}

bool ScriptRunner::runCommand(const ScriptCommand& command) {
    UIWindow& window = *app_.window();
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Wait:
            runWatching(command.seconds);
            changed_ = true;
            return true;
        case Kind::TouchDown:
            fingers_.touchDown(window, command.fingers);
            changed_ = true;
            return true;
        case Kind::TouchUp:
            fingers_.liftAll(window);
            changed_ = true;
            return true;
        case Kind::Press:
            fingers_.touchDown(window, command.fingers);
            runWatching(command.seconds);
            fingers_.liftAll(window);
            changed_ = true;
            return true;
        case Kind::Tap: {
            // Waits, like a person, until something showing the text can be tapped: an overlay
            // or an alert may still cover it.
            const auto deadline = MainRunLoop::Clock::now() + kTapPatience;
            bool seen = false;
            while (true) {
                ScreenPicture shown = picture();
                if (const TapTarget* target = shown.findTarget(command.text)) {
                    seen = true;
                    changed_ = true;
                    if (target->activate ? target->activate() : target->tap()) {
                        // What the tap opened is seen at once, however soon it goes.
                        picture();
                        return true;
                    }
                }
                if (!awaitMore(deadline)) {
                    return fail(command, seen ? "the taps on \"" + command.text +
                                                    "\" did not reach it within " +
                                                    describeSeconds(kTapPatienceSeconds)
                                              : "nothing that can be tapped showed \"" +
                                                    command.text + "\" within " +
                                                    describeSeconds(kTapPatienceSeconds));
                }
            }
        }
        case Kind::Back:
            changed_ = true;
            return goBack(window) || fail(command, "there is no screen to go back to");
        case Kind::Dismiss:
            changed_ = true;
            return dismissTop(window) || fail(command, "nothing is shown that can be dismissed");
        case Kind::Screen: {
            const auto [columns, rows] = command.size.value_or(std::pair(kColumns, kRows));
            const std::string text = picture(columns, rows).canvas.text();
            if (command.size) {
                // The app's window goes back to the script's screen for the commands after.
                screen_.invalidate();
                changed_ = true;
            }
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
            return true;
        }
        case Kind::Expect:
            return await(
                command,
                [&] { return picture().window.text().find(command.text) != std::string::npos; },
                "on screen");
        case Kind::ExpectStatus:
            return await(
                command,
                [&] {
                    for (const std::string& line : picture().statusLines) {
                        if (line.find(command.text) != std::string::npos) {
                            return true;
                        }
                    }
                    return false;
                },
                "in the status lines");
        case Kind::ExpectLog: {
            if (!logPath_) {
                return fail(command, "no loaded tweak keeps a log");
            }
            LogSearch search(*logPath_, command.text);
            return await(
                command, [&] { return search.found(); }, "in the log " + *logPath_);
        }
        case Kind::Quit:
            return true;
    }
    return true;
}

bool ScriptRunner::await(const ScriptCommand& command, const std::function<bool()>& holds,
                         const std::string& where) {
    const auto deadline = MainRunLoop::Clock::now() + millisecondsOf(command.seconds);
    // The condition is tested before the clock, so a wait of 0 seconds still gets one look, and it
    // is tested once more after the last slice of the loop.
    while (!holds()) {
        if (!awaitMore(deadline)) {
            return fail(command, "\"" + command.text + "\" was not " + where + " within " +
                                     describeSeconds(command.seconds));
        }
    }
    return true;
}

void ScriptRunner::runWatching(double seconds) {
    const auto deadline = MainRunLoop::Clock::now() + millisecondsOf(seconds);
    while (awaitMore(deadline)) {
        if (changed_) {
            picture();
        }
    }
}

// Work queued on other threads changes the screen too, so the loop is not left to sleep until
// the deadline.
bool ScriptRunner::awaitMore(MainRunLoop::Clock::time_point deadline) {
    const auto now = MainRunLoop::Clock::now();
    if (now >= deadline) {
        return false;
    }
    // Sleeps no longer than the time left: with 7 ms to go the limit is 7 ms instead of 20. A
    // positive result counts as work done, which makes the next picture describe the window again;
    // an idle slice leaves the description in use.
    if (MainRunLoop::runOnce(std::min(
            kPoll, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now))) > 0) {
        changed_ = true;
    }
    return true;
}

ScreenPicture ScriptRunner::picture(int columns, int rows) {
    std::string note;
    if (fingers_.fingersDown() > 0) {
        note = std::to_string(fingers_.fingersDown()) + " fingers down";
    }
    if (changed_) {
        screen_.invalidate();
        changed_ = false;
    }
    return screen_.draw(columns, rows, note, nullptr);
}

bool ScriptRunner::fail(const ScriptCommand& command, const std::string& why) {
    const std::string text = picture().canvas.text();
    std::fprintf(stderr, "kelvane-sim: %s:%d: %s: %s\nThe screen:\n%s", scriptName_.c_str(),
                 command.line, command.source.c_str(), why.c_str(), text.c_str());
    return false;
}

}  // namespace kelvane
