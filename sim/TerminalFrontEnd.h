#pragma once

// The terminal front end (ncurses): draws the key window and the status lines, and turns keys
// and mouse clicks into touches and taps (HelpOverlay lists the keys; the footer on the rule
// shows the ones that work on what is shown). The main thread sleeps in the main run loop until
// a key, a signal, work for the main queue, a new cache measurement or something on screen that
// moves (a spinner, fingers held down, a search under way) wakes it; then only the cells that
// changed are written to the terminal.
//
// A text (the log viewer) is read as a pager reads: Space, f and b page, j and k scroll, g and G
// go to the ends, / searches forward, n and N go to the next and the previous match, q goes
// back. A search goes a piece at a time between keys, so a long log keeps the terminal
// answering while the footer says how far it got.
//
// Ctrl-C, an interrupt, a hang-up or a termination ends it like `q`, restoring the terminal;
// NO_COLOR leaves colours off. What the process writes to standard error meanwhile is kept off
// the screen and written out after the terminal is restored.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "sim/FingerHold.h"
#include "sim/FocusTracker.h"
#include "sim/HelpOverlay.h"
#include "sim/ScreenPicture.h"
#include "sim/TextSearch.h"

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
    // A search of a text view's text, a piece at a time. It holds the text, which the view
    // shares, until it ends.
    struct Search {
        TextSearch search;
        std::shared_ptr<const std::string> text;
        const void* identity;
    };

    // The picture of the app as it is now, with the focus settled on it and the footer on its
    // rule: what the next key or click acts on.
    void takePicture();
    // Takes a new picture and writes what changed of it to the terminal.
    void draw();
    // When the picture changes by itself next, at the latest.
    MainRunLoop::Clock::time_point nextChange(MainRunLoop::Clock::time_point now) const;
    void handleKey(int key);
    void handleHelpKey(int key);
    void handlePromptKey(int key);
    // The keys of a pager, on a text; false for a key it leaves to the others.
    bool handleTextKey(int key);
    // Home, End and the page keys in a menu; false for another key.
    bool handleMenuKey(int key);
    void handleMouse();
    void activateFocused();
    // Scrolls the text on screen by `lines`; false when no text scrolls.
    bool scrollText(int64_t lines);
    // The lines of a page of the text on screen; 0 when none scrolls.
    int64_t textPage() const;
    // Starts a search of the text on screen, from where a pager starts it.
    void startSearch(std::string pattern, TextSearch::Direction direction);
    // Searches on for a moment; shows the match once found.
    void continueSearch();
    void say(std::string message);
    void quit(int status) { exitStatus_ = status; }
    // What the footer says now: a message, the fingers held, the search, or the keys.
    std::string footer(MainRunLoop::Clock::time_point now) const;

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
    // The search text being typed after `/`, the search under way, and the last one's pattern.
    std::optional<std::string> prompt_;
    std::optional<Search> search_;
    std::string lastPattern_;
    std::optional<int> exitStatus_;
};

}  // namespace kelvane
