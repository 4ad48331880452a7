#pragma once

// The terminal front end (ncurses): draws the key window and the status lines, and turns keys
// and mouse clicks into touches and taps (HelpOverlay lists the keys). The main thread sleeps in
// the main run loop until a key, a signal, work for the main queue, a new cache measurement or
// something on screen that moves (a spinner, fingers held down) wakes it; then only the cells
// that changed are written to the terminal.
//
// Ctrl-C, an interrupt, a hang-up or a termination ends it like `q`, restoring the terminal;
// NO_COLOR leaves colours off.

#include <chrono>
#include <optional>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "sim/FingerHold.h"
#include "sim/FocusTracker.h"
#include "sim/HelpOverlay.h"
#include "sim/ScreenPicture.h"

namespace kelvane {

class HostApp;
class SimScreen;
class StatusReport;

class TerminalFrontEnd {
  public:
    TerminalFrontEnd(HostApp& app, SimScreen& screen, const StatusReport& status)
        : app_(app), screen_(screen), status_(status) {}

    // Runs until the user quits. The exit status: 0 after `q`, 130 after Ctrl-C or an
    // interrupt, 128 plus the signal after a hang-up or termination, 1 when the terminal cannot
    // be used.
    int run();

  private:
    // The picture of the app as it is now, with the focus settled on it: what the next key or
    // click acts on.
    void takePicture();
    // Takes a new picture and writes what changed of it to the terminal.
    void draw();
    // When the picture changes by itself next, at the latest.
    MainRunLoop::Clock::time_point nextChange(MainRunLoop::Clock::time_point now) const;
    void handleKey(int key);
    void handleHelpKey(int key);
    void handleMouse();
    void activateFocused();
    // Scrolls the text on screen by `lines`; false when no text scrolls.
    bool scrollText(int64_t lines);
    // The lines of a page of the text on screen; 0 when none scrolls.
    int64_t textPage() const;
    void quit(int status) { exitStatus_ = status; }
    std::string note(MainRunLoop::Clock::time_point now) const;

    HostApp& app_;
    SimScreen& screen_;
    const StatusReport& status_;
    FingerHold fingers_;
    FocusTracker focus_;
    HelpOverlay help_;
    std::optional<ScreenPicture> picture_;
    // What the terminal shows now, to write only what changes.
    std::optional<ScreenCanvas> shown_;
    bool colours_ = false;
    std::string message_;
    MainRunLoop::Clock::time_point messageAt_;
    std::optional<int> exitStatus_;
};

}  // namespace kelvane
