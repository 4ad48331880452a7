/*
 * Runs the app in a terminal with one loop, which waits in the main run loop for work, input, a
 * signal or a timed change, and ends once exitStatus_ has a value. Keys change the focus, scroll
 * offsets, prompt, search, message or the app itself, and do not draw. takePicture makes the
 * picture that the next key or click acts on, and draw sends the terminal the cells that differ
 * from those in shown_. Whatever may have changed the app must invalidate the screen; a scroll or
 * a focus move need not, as the window's description stays the same.
 */
#include "sim/TerminalFrontEnd.h"

// Must come before curses.h, which declares cchar_t, setcchar and mvadd_wch under this setting.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/uikit/UIWindow.h"
#include "sim/FooterKeys.h"
#include "sim/HostApp.h"
#include "sim/InputWatcher.h"
#include "sim/PurgeProgress.h"
#include "sim/ScreenActions.h"
#include "sim/SimScreen.h"
#include "sim/StandardErrorCapture.h"
#include "sim/StatusReport.h"
#include "sim/TerminalSignals.h"
#include "sim/TextFit.h"
#include "sim/WrappedText.h"

namespace kelvane {

namespace {

using Clock = MainRunLoop::Clock;

constexpr auto kMessageShown = std::chrono::seconds(6);
// How long a search goes on between two looks at the keys: well within a frame.
constexpr auto kSearchStep = std::chrono::milliseconds(8);
// How often a turning spinner, or the time fingers have been down, changes on screen.
constexpr auto kMotionStep = std::chrono::milliseconds(100);
// Bounds one wait, so the loop comes round at least this often even with nothing to do.
constexpr auto kLongestSleep = std::chrono::seconds(1);
constexpr int kWheelLines = 3;
constexpr int kControlC = 3;
constexpr int kEscape = 27;
// The shell's convention for a program ended by a signal: 128 + 2 = 130 for an interrupt.
constexpr int kInterruptedStatus = 128 + SIGINT;
constexpr short kRedPair = 1;
constexpr short kBluePair = 2;

// Wide characters in the terminal's encoding: UTF-8, also where the environment names none.
void useUtf8Characters() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// NO_COLOR, when set and not empty, asks for no colours.
bool coloursWanted() {
    const char* noColour = std::getenv("NO_COLOR");
    // has_colors needs a terminal that is set up, so this is asked after newterm.
    return (noColour == nullptr || *noColour == '\0') && has_colors();
}

attr_t attributesOf(const CellStyle& style) {
    attr_t attributes = A_NORMAL;
    if (style.bold) {
        attributes |= A_BOLD;
    }
    if (style.dim) {
        attributes |= A_DIM;
    }
    if (style.reverse) {
        attributes |= A_REVERSE;
    }
    return attributes;
}

short pairOf(const CellStyle& style, bool colours) {
    // Pair 0 is the terminal's own colours; the other pairs are not set up when colours are off.
    if (!colours) {
        return 0;
    }
    switch (style.colour) {
        case CellColour::Red:
            return kRedPair;
        case CellColour::Blue:
            return kBluePair;
        case CellColour::Normal:
            break;
    }
    return 0;
}

bool sameCell(const Cell& a, const Cell& b) {
    return a.character == b.character && a.style == b.style;
}

// A terminal capability that the terminal description set up last has.
bool hasCapability(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// Where a text shown in a scroll region stands: "lines 1-23 of 4,000 (0%)".
std::string position(const ScrollRegion& region, int64_t offset) {
    const int64_t total = region.maximumOffset + region.area.height;
    const int64_t last = std::min(total, offset + region.area.height);
    // A text that fits may be shorter than its area, so its own line count is used here instead of
    // the area's height.
    if (region.maximumOffset == 0) {
        const int64_t lines = region.lines ? region.lines->lineCount() : 0;
        return lines == 1 ? "1 line"
                          : "all " + groupedCount(static_cast<std::size_t>(lines)) + " lines";
    }
    return "lines " + groupedCount(static_cast<std::size_t>(offset + 1)) + "-" +
           groupedCount(static_cast<std::size_t>(last)) + " of " +
           groupedCount(static_cast<std::size_t>(total)) + " (" +
           std::to_string(last * 100 / std::max<int64_t>(1, total)) + "%)";
}

// Bytes from 0x80 up count as typed, because a UTF-8 character arrives one byte at a time; the key
// codes of curses lie above 0xFF, and control characters below 0x20.
bool isTyped(int key) {
    return key >= 0x20 && key < 0x100 && key != 0x7F;
}

}  // namespace

int TerminalFrontEnd::run() {
    // Comes before newterm, as ncurses takes the character encoding from the locale.
    useUtf8Characters();
    SCREEN* terminal = newterm(nullptr, stdout, stdin);
    if (terminal == nullptr) {
        std::fprintf(stderr, "kelvane-sim: cannot use the terminal (TERM=%s)\n",
                     std::getenv("TERM") ? std::getenv("TERM") : "");
        return 1;
    }
    {
        // The block ends after endwin, so the destructor writes the captured errors to the
        // restored terminal and not over the picture.
        StandardErrorCapture capture;
        // In raw mode Control-C arrives as a key, which handleKey turns into an exit, and not as a
        // signal.
        raw();
        noecho();
        keypad(stdscr, TRUE);
        // getch then returns ERR when no key is waiting, which is what ends the reading loop
        // below.
        nodelay(stdscr, TRUE);
        curs_set(0);
        // The milliseconds ncurses waits after an Escape for the rest of a key sequence; Escape is
        // a key of its own here and would feel slow with the longer default.
        set_escdelay(25);
        mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
        // No waiting to join a press and a release into a click: a press is reported at once.
        mouseinterval(0);
        colours_ = coloursWanted();
        if (colours_) {
            start_color();
            // Lets -1 in init_pair stand for the terminal's own background.
            use_default_colors();
            init_pair(kRedPair, COLOR_RED, -1);
            init_pair(kBluePair, COLOR_BLUE, -1);
        }
        TerminalSignals signals;
        InputWatcher watcher({STDIN_FILENO, capture.descriptor(), signals.descriptor()});
        UIWindow& window = *app_.window();

        uint64_t measurements = status_.measurements();
        bool searched = false;
        // The first picture is taken before any key is read, so that keys have something to act
        // on.
        draw();
        while (!exitStatus_) {
            // A search that just ended is drawn at once.
            const Clock::time_point wake = searched ? Clock::now() : nextChange(Clock::now());
            // Rounded up: a wait of 0.4 ms cut down to 0 would make the loop spin until the moment
            // came. A moment already past becomes 0, and a distant one at most kLongestSleep.
            const auto timeout =
                std::clamp(std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()),
                           std::chrono::milliseconds(0),
                           std::chrono::duration_cast<std::chrono::milliseconds>(kLongestSleep));
            bool changed = false;
            // Work that ran on the main loop may have changed the app, so its window is described
            // again.
            if (MainRunLoop::runOnce(timeout) > 0) {
                screen_.invalidate();
                changed = true;
            }
            if (watcher.ready()) {
                for (const int signal : signals.take()) {
                    if (signal == SIGWINCH) {
                        winsize size{};
                        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
                            // ncurses learns the new size here, before draw asks for it with
                            // getmaxyx.
                            resize_term(size.ws_row, size.ws_col);
                        }
                        shown_.reset();
                    } else {
                        // SIGTERM, for example, ends the program with 128 + 15 = 143.
                        quit(128 + signal);
                    }
                }
                capture.drain();
                // Reads until no key is waiting, so that several keys typed at once cost one
                // drawing on the terminal.
                for (int key = getch(); key != ERR && !exitStatus_;) {
                    handleKey(key);
                    // A key typed ahead acts on the screen this one left, as it would have
                    // had it come a moment later; a key alone is drawn with one picture.
                    if ((key = getch()) != ERR) {
                        takePicture();
                    }
                }
                if (watcher.hungUp()) {
                    quit(128 + SIGHUP);
                }
                watcher.resume();
                changed = true;
            }
            if (fingers_.update(window, Clock::now())) {
                screen_.invalidate();
                changed = true;
            }
            if (status_.measurements() != measurements) {
                measurements = status_.measurements();
                changed = true;
            }
            // A wake time reached is reason enough to draw: the age, a spinner or an expired
            // message changes the picture although nothing happened. After an exit was asked for,
            // nothing more is drawn.
            if (!exitStatus_ && (changed || searched || Clock::now() >= wake)) {
                draw();
            }
            // A search goes on once what it has to say so far is on screen: "searching" shows
            // at once, and the keys are read again between its steps.
            searched = search_.has_value() && !exitStatus_;
            if (searched) {
                continueSearch();
            }
        }
        // While the signal handlers are still there: an interrupt now cannot leave the terminal
        // as ncurses set it.
        endwin();
        // Without a screen of its own to leave, the picture stays and the cursor is on its last
        // line: the shell's next line goes below it.
        if (!hasCapability("rmcup")) {
            std::fputs("\n", stdout);
            std::fflush(stdout);
        }
    }
    // Frees the terminal's data last, since endwin and hasCapability above still use it.
    delscreen(terminal);
    return *exitStatus_;
}

// The earliest moment at which the picture would change by itself. A search under way gives now,
// so that run does not sleep between its steps.
Clock::time_point TerminalFrontEnd::nextChange(Clock::time_point now) const {
    if (search_) {
        return now;
    }
    Clock::time_point next = status_.nextChange(now);
    if ((picture_ && picture_->animating) || fingers_.down()) {
        next = std::min(next, now + kMotionStep);
    }
    if (const std::optional<Clock::time_point> lift = fingers_.liftAt()) {
        next = std::min(next, *lift);
    }
    // A message that has expired is left out: its end lies in the past and would keep the loop
    // from sleeping.
    if (!message_.empty() && now - messageAt_ < kMessageShown) {
        next = std::min(next, messageAt_ + kMessageShown);
    }
    return next;
}

void TerminalFrontEnd::takePicture() {
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    // Read before the old picture is replaced, and just compared, not followed.
    const void* layer = picture_ ? picture_->layer : nullptr;
    // Replaces the whole picture, so pointers to its targets and scroll regions must not be kept
    // past this call.
    picture_.emplace(screen_.draw(columns, rows, "", &focus_));
    // A message, and a search under way, are about the screen they came on: leaving the log
    // viewer by any key or tap ends its search.
    if (picture_->layer != layer) {
        message_.clear();
        search_.reset();
    }
    if (picture_->window.width() > 0) {
        // The footer says what works on this picture, so it is written once it is taken.
        const std::string text = cutEnd(footer(Clock::now()), columns - 4);
        picture_->canvas.write(2, picture_->shownRows, " " + text + " ", CellStyle{.bold = true});
    }
}

void TerminalFrontEnd::draw() {
    takePicture();
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    // The help is drawn on a copy, so picture_ remains the app's own screen under it.
    ScreenCanvas canvas = picture_->canvas;
    if (help_.shown()) {
        help_.draw(canvas);
    }
    // Without an earlier canvas of the same size there is nothing to compare with. Resetting
    // shown_ is therefore how other methods ask for a full repaint.
    const bool whole =
        !shown_ || shown_->width() != canvas.width() || shown_->height() != canvas.height();
    if (whole) {
        clearok(stdscr, TRUE);
    }
    // Bounded by both sizes, so no cell outside the canvas is read and none outside the terminal
    // is written.
    for (int row = 0; row < std::min(rows, canvas.height()); ++row) {
        for (int column = 0; column < std::min(columns, canvas.width()); ++column) {
            const Cell& cell = canvas.at(column, row);
            if (!whole && sameCell(cell, shown_->at(column, row))) {
                continue;
            }
            const wchar_t text[2] = {static_cast<wchar_t>(cell.character), L'\0'};
            cchar_t drawn;
            setcchar(&drawn, text, attributesOf(cell.style), pairOf(cell.style, colours_), nullptr);
            mvadd_wch(row, column, &drawn);
        }
    }
    wnoutrefresh(stdscr);
    doupdate();
    // Keeps what is on the terminal, help included: once the help closes, the cells it covered
    // differ and are drawn again.
    shown_ = std::move(canvas);
}

// The first taker gets the key: Control-C, the help, the prompt, Escape for a running search, the
// keys of a text or menu screen, and last the general keys. Control-C comes first so that it works
// in all of these.
void TerminalFrontEnd::handleKey(int key) {
    if (key == kControlC) {
        quit(kInterruptedStatus);
        return;
    }
    if (help_.shown()) {
        handleHelpKey(key);
        return;
    }
    if (prompt_) {
        handlePromptKey(key);
        return;
    }
    if (search_ && key == kEscape) {
        search_.reset();
        say("search stopped");
        return;
    }
    // These handlers return false for keys they do not use, which then get their general meaning.
    // In a text 'f' turns the page and 'q' goes back, while elsewhere they hold the fingers down
    // and quit.
    const ScreenKind kind = picture_ ? picture_->kind : ScreenKind::App;
    if ((kind == ScreenKind::Text && handleTextKey(key)) ||
        (kind == ScreenKind::Menu && handleMenuKey(key))) {
        return;
    }
    UIWindow& window = *app_.window();
    const Clock::time_point now = Clock::now();
    switch (key) {
        case 'q':
        case 'Q':
            quit(0);
            return;
        case 'f':
            fingers_.hold(window, now);
            screen_.invalidate();
            return;
        case 'F':
            fingers_.toggleKeep(window, now);
            screen_.invalidate();
            return;
        case '?':
        case KEY_F(1):
            help_.show();
            return;
        case KEY_UP:
            // The focus moves when there is nothing to scroll. At the end of a text scrollText
            // still returns true, so the focus stays where it is.
            if (!scrollText(-1) && picture_) {
                focus_.moveRow(*picture_, -1);
            }
            return;
        case KEY_DOWN:
            if (!scrollText(1) && picture_) {
                focus_.moveRow(*picture_, 1);
            }
            return;
        case KEY_LEFT:
        case KEY_BTAB:
            if (picture_) {
                focus_.move(*picture_, -1);
            }
            return;
        case KEY_RIGHT:
        case '\t':
            if (picture_) {
                focus_.move(*picture_, 1);
            }
            return;
        case KEY_PPAGE:
            scrollText(-textPage());
            return;
        case KEY_NPAGE:
            scrollText(textPage());
            return;
        case KEY_HOME:
            // Stands for "as far as it goes"; scrollText cuts it to the region's range before
            // adding it.
            scrollText(INT64_MIN);
            return;
        case KEY_END:
            scrollText(INT64_MAX);
            return;
        case '\n':
        case '\r':
        case ' ':
        case KEY_ENTER:
            activateFocused();
            screen_.invalidate();
            return;
        case kEscape:
        case KEY_BACKSPACE:
        case 127:
            escape(window);
            screen_.invalidate();
            return;
        case KEY_MOUSE:
            handleMouse();
            return;
        case KEY_RESIZE:
            shown_.reset();
            return;
        default:
            return;
    }
}

// True when the key was used; false hands it back to handleKey, as for Enter, Escape and '?'.
bool TerminalFrontEnd::handleTextKey(int key) {
    switch (key) {
        case ' ':
        case 'f':
        case KEY_NPAGE:
            scrollText(textPage());
            return true;
        case 'b':
        case KEY_PPAGE:
            scrollText(-textPage());
            return true;
        case 'j':
        case KEY_DOWN:
            scrollText(1);
            return true;
        case 'k':
        case KEY_UP:
            scrollText(-1);
            return true;
        case 'g':
        case '<':
        case KEY_HOME:
            scrollText(INT64_MIN);
            return true;
        case 'G':
        case '>':
        case KEY_END:
            scrollText(INT64_MAX);
            return true;
        case '/':
            // An empty string, not an empty optional: the prompt is open with nothing typed yet.
            prompt_ = std::string();
            return true;
        case 'n':
        case 'N':
            if (lastPattern_.empty()) {
                say("no search yet: / searches");
            } else {
                // 'n' goes forward also after an 'N': the direction belongs to the key and is not
                // remembered.
                startSearch(lastPattern_, key == 'n' ? TextSearch::Direction::Forward
                                                     : TextSearch::Direction::Backward);
            }
            return true;
        case 'q':
        case 'Q':
            goBack(*app_.window());
            screen_.invalidate();
            return true;
        default:
            return false;
    }
}

bool TerminalFrontEnd::handleMenuKey(int key) {
    if (!picture_) {
        return false;
    }
    int shownItems = 0;
    for (const TapTarget& target : picture_->targets) {
        shownItems += target.shown ? 1 : 0;
    }
    // One item less than is shown, so that a page keeps an item in common with the one before: 10
    // shown items make a step of 9. It is at least 1, so the key still moves with one item shown.
    const int page = std::max(1, shownItems - 1);
    switch (key) {
        case KEY_HOME:
            focus_.moveRow(*picture_, -static_cast<int>(picture_->targets.size()));
            return true;
        case KEY_END:
            focus_.moveRow(*picture_, static_cast<int>(picture_->targets.size()));
            return true;
        case KEY_PPAGE:
            focus_.moveRow(*picture_, -page);
            return true;
        case KEY_NPAGE:
            focus_.moveRow(*picture_, page);
            return true;
        default:
            return false;
    }
}

void TerminalFrontEnd::handlePromptKey(int key) {
    std::string& typed = *prompt_;
    switch (key) {
        case '\n':
        case '\r':
        case KEY_ENTER: {
            // Enter on an empty prompt repeats the last pattern, and just closes the prompt when
            // there is none. The pattern is copied before the reset, because `typed` refers to the
            // string inside prompt_.
            std::string pattern = typed.empty() ? lastPattern_ : typed;
            prompt_.reset();
            if (!pattern.empty()) {
                startSearch(std::move(pattern), TextSearch::Direction::Forward);
            }
            return;
        }
        case kEscape:
            prompt_.reset();
            return;
        case KEY_BACKSPACE:
        case 127:
        case 8:
            // Backspace with nothing left to delete closes the prompt, as Escape does.
            if (typed.empty()) {
                prompt_.reset();
                return;
            }
            // The last code point: its continuation bytes and the byte that leads them.
            while (!typed.empty() && (static_cast<unsigned char>(typed.back()) & 0xC0) == 0x80) {
                typed.pop_back();
            }
            // What is left is a lead byte or a one-byte character: "é" (C3 A9) lost A9 in the loop
            // and loses C3 here.
            if (!typed.empty()) {
                typed.pop_back();
            }
            return;
        case KEY_RESIZE:
            shown_.reset();
            return;
        default:
            if (isTyped(key)) {
                typed.push_back(static_cast<char>(key));
            }
            return;
    }
}

void TerminalFrontEnd::startSearch(std::string pattern, TextSearch::Direction direction) {
    // Kept before the checks below, so that 'n' can repeat the pattern even if this screen had no
    // text to search.
    lastPattern_ = pattern;
    if (!picture_) {
        return;
    }
    const ScrollRegion* region = nullptr;
    for (const ScrollRegion& candidate : picture_->scrollRegions) {
        // Regions without lines are passed over, and the last one with lines is searched.
        if (candidate.lines != nullptr) {
            region = &candidate;
        }
    }
    if (region == nullptr || region->text == nullptr) {
        return;
    }
    const std::string_view text = *region->text;
    // A region not scrolled yet gets an entry of 0 here, its top.
    const int64_t top = screen_.state().scrollOffsets[region->identity];
    const std::optional<RenderState::TextMatch>& match = screen_.state().textMatch;
    // A match found in another region says nothing about a place in this text, so the search then
    // starts from the lines shown.
    const bool fromMatch = match && match->identity == region->identity;
    // A byte offset into the text. With a match at 120, a forward search starts at 121, so as not
    // to find the same match again, and a backward one at 120.
    uint64_t from = 0;
    if (direction == TextSearch::Direction::Forward) {
        // A pager searches from the second line shown, or on from the match shown.
        from = fromMatch                              ? match->start + 1
               : top + 1 < region->lines->lineCount() ? region->lines->lineStart(text, top + 1)
                                                      : text.size();
    } else {
        from = fromMatch ? match->start : region->lines->lineStart(text, top);
    }
    // Replaces a search under way. It holds the region's identity and not the region, which lies
    // in a picture that is replaced while the search goes on.
    search_.emplace(
        Search{TextSearch(std::move(pattern), direction, from), region->text, region->identity});
}

// Does one step of at most about kSearchStep and returns to the loop, which reads the keys and
// draws in between. search_ must have a value, as run checks.
void TerminalFrontEnd::continueSearch() {
    const std::string_view text = *search_->text;
    TextSearch& search = search_->search;
    switch (search.step(text, kSearchStep)) {
        case TextSearch::Result::Searching:
            return;
        case TextSearch::Result::NotFound:
            say("not found: " + search.pattern());
            break;
        case TextSearch::Result::Found: {
            // Stored in the render state, where the next picture finds the match and startSearch
            // finds the place to go on from.
            screen_.state().textMatch = RenderState::TextMatch{
                search_->identity, search.matchStart(), search.pattern().size()};
            // The match's line goes to the top, as far as the text scrolls.
            for (const ScrollRegion& region :
                 picture_ ? picture_->scrollRegions : std::vector<ScrollRegion>{}) {
                if (region.identity == search_->identity && region.lines != nullptr) {
                    // With a maximum offset of 3,977, a match on line offset 3,990 leaves the text
                    // at 3,977 and stands 13 rows below the top.
                    screen_.state().scrollOffsets[region.identity] = std::min(
                        region.maximumOffset, region.lines->lineAt(text, search.matchStart()));
                }
            }
            if (search.wrapped()) {
                say(search.direction() == TextSearch::Direction::Forward
                        ? "search went on from the start"
                        : "search went on from the end");
            } else {
                message_.clear();
            }
            break;
        }
    }
    // Last, because `search` refers into search_ and its pattern and direction are read above.
    search_.reset();
}

void TerminalFrontEnd::handleHelpKey(int key) {
    switch (key) {
        case KEY_UP:
            help_.scrollBy(-1);
            return;
        case KEY_DOWN:
            help_.scrollBy(1);
            return;
        case KEY_PPAGE:
            help_.scrollBy(-help_.page());
            return;
        case KEY_NPAGE:
        case ' ':
            help_.scrollBy(help_.page());
            return;
        case KEY_RESIZE:
            shown_.reset();
            return;
        case KEY_MOUSE: {
            MEVENT ignored;
            // Takes the click off the queue, or a later getmouse would return it after the help
            // has closed.
            getmouse(&ignored);
            return;
        }
        default:
            // Any other key closes the help.
            help_.hide();
            return;
    }
}

void TerminalFrontEnd::handleMouse() {
    MEVENT event;
    // getmouse comes first in the test, so the event leaves the queue even when there is no
    // picture to apply it to.
    if (getmouse(&event) != OK || !picture_) {
        return;
    }
    if (event.bstate & BUTTON4_PRESSED) {
        scrollText(-kWheelLines);
        return;
    }
    if (event.bstate & BUTTON5_PRESSED) {
        scrollText(kWheelLines);
        return;
    }
    if (!(event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED))) {
        return;
    }
    // The target is looked up in the picture last taken, the one the user clicked on.
    if (const TapTarget* target = picture_->targetAt(event.x, event.y)) {
        focus_.focusOn(*picture_, *target);
        // A click acts as Enter on what it hits.
        if (target->activate) {
            target->activate();
        } else {
            target->tap();
        }
    } else if (app_.window()->openMenu() != nullptr) {
        // A tap beside an open menu closes it.
        app_.window()->dismissMenu();
    }
    screen_.invalidate();
}

void TerminalFrontEnd::activateFocused() {
    if (!picture_) {
        return;
    }
    if (const TapTarget* target = focus_.focused(*picture_)) {
        if (target->activate) {
            target->activate();
        } else {
            target->tap();
        }
    }
}

// Returns whether there was a region to scroll, not whether it moved. It changes an offset in the
// render state, which the next picture reads.
bool TerminalFrontEnd::scrollText(int64_t lines) {
    if (!picture_ || picture_->scrollRegions.empty()) {
        return false;
    }
    const ScrollRegion& region = picture_->scrollRegions.back();
    int64_t& offset = screen_.state().scrollOffsets[region.identity];
    // Cutting the step first keeps the sum below from overflowing: with offset 100 and maximum
    // 3,977, INT64_MAX becomes 3,977, the sum 4,077, and the offset 3,977.
    lines = std::clamp(lines, -region.maximumOffset, region.maximumOffset);
    offset = std::clamp<int64_t>(offset + lines, 0, region.maximumOffset);
    return true;
}

int64_t TerminalFrontEnd::textPage() const {
    if (!picture_ || picture_->scrollRegions.empty()) {
        return 0;
    }
    // One row less than the area, so that a line of the old page stays in view: 23 rows make a
    // page of 22. An area of one row still moves by 1.
    return std::max(1, picture_->scrollRegions.back().area.height - 1);
}

// Replaces the message before it and starts its time anew; nextChange wakes the loop when the time
// is over.
void TerminalFrontEnd::say(std::string message) {
    message_ = std::move(message);
    messageAt_ = Clock::now();
}

// One thing at a time, the most pressing first: fingers held down, the prompt, a search, the
// help's keys, then the screen's keys with the position and message before them.
std::string TerminalFrontEnd::footer(Clock::time_point now) const {
    if (fingers_.down()) {
        return fingers_.note(now);
    }
    if (prompt_) {
        return "/" + *prompt_ + "▏  Enter: search  Esc: cancel";
    }
    if (search_) {
        const double done = search_->search.progress(*search_->text);
        // The fraction is cut, not rounded: 0.429 reads 42%.
        return "searching for " + search_->search.pattern() + "… " +
               std::to_string(static_cast<int>(done * 100)) + "%  Esc: stop";
    }
    // The same width takePicture leaves for the text, so that fitFooter chooses what to leave out
    // before cutEnd has to cut.
    const int columns = picture_ ? picture_->canvas.width() - 4 : 0;
    if (help_.shown()) {
        return fitFooter(helpFooterKeys(), columns);
    }
    std::vector<FooterKey> keys =
        footerKeys(picture_ ? picture_->kind : ScreenKind::App, picture_ && picture_->busy);
    if (picture_ && picture_->kind == ScreenKind::Text) {
        for (const ScrollRegion& region : picture_->scrollRegions) {
            if (region.lines != nullptr) {
                // Looked up with find, as this method is const and must not add an entry; a region
                // without one is at its top.
                const auto offset = screen_.state().scrollOffsets.find(region.identity);
                const std::string where = position(
                    region, offset != screen_.state().scrollOffsets.end() ? offset->second : 0);
                keys.insert(keys.begin(), {where, where, -1});
            }
        }
    }
    if (!message_.empty() && now - messageAt_ < kMessageShown) {
        // Put in after the position, also at the front, so the message stands before it.
        keys.insert(keys.begin(), {message_, message_, -2});
    }
    return fitFooter(keys, columns);
}

}  // namespace kelvane
