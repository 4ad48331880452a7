#pragma once

// The terminal front end (ncurses): draws the key window and the status lines, refreshed ten
// times a second and redrawn on a resize, and turns keys and mouse clicks into touches and taps.
//
//   f                four fingers touch down; f again lifts them (hold past a second to open
//                    the settings screen)
//   arrows, Tab      move the focus between rows, buttons, menu items and alert actions;
//                    Up and Down scroll a long text instead
//   Enter, Space     tap what has the focus
//   PgUp, PgDn       scroll a long text by a page
//   Esc, Backspace   go back, close the menu, cancel the alert or dismiss the screen
//   q                quit
//   mouse click      taps what it hits; the wheel scrolls a long text

#include <chrono>
#include <optional>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "sim/FingerTouches.h"
#include "sim/ScreenPicture.h"

class HostApp;
class SimScreen;

class TerminalFrontEnd {
  public:
    TerminalFrontEnd(HostApp& app, SimScreen& screen) : app_(app), screen_(screen) {}

    // Runs until the user quits. 0, or 1 when the terminal cannot be used.
    int run();

  private:
    void draw();
    void handleKey(int key);
    void handleMouse();
    void moveFocus(int step);
    void tapFocused();
    // Scrolls the text on screen by `lines`; false when no text scrolls.
    bool scrollText(int lines);
    void toggleFingers();
    std::string note() const;

    HostApp& app_;
    SimScreen& screen_;
    FingerTouches fingers_;
    std::optional<ScreenPicture> picture_;
    std::size_t focusIndex_ = 0;
    const void* focusIdentity_ = nullptr;
    std::string focusText_;
    std::string message_;
    MainRunLoop::Clock::time_point messageAt_;
    bool quit_ = false;
};
