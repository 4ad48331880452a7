#include "sim/TerminalFrontEnd.h"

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
#include "sim/HostApp.h"
#include "sim/InputWatcher.h"
#include "sim/ScreenActions.h"
#include "sim/SimScreen.h"
#include "sim/StandardErrorCapture.h"
#include "sim/StatusReport.h"
#include "sim/TerminalSignals.h"

namespace kelvane {

namespace {

using Clock = MainRunLoop::Clock;

constexpr auto kMessageShown = std::chrono::seconds(6);
// How often a turning spinner, or the time fingers have been down, changes on screen.
constexpr auto kMotionStep = std::chrono::milliseconds(100);
constexpr auto kLongestSleep = std::chrono::seconds(1);
constexpr int kWheelLines = 3;
constexpr int kControlC = 3;
constexpr int kEscape = 27;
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

// NO_COLOR, when set to anything, asks for no colours.
bool coloursWanted() {
    const char* noColour = std::getenv("NO_COLOR");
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
    if (!colours) {
        return 0;
    }
    switch (style.colour) {
        case CellColour::red:
            return kRedPair;
        case CellColour::blue:
            return kBluePair;
        case CellColour::normal:
            break;
    }
    return 0;
}

bool sameCell(const Cell& a, const Cell& b) {
    return a.character == b.character && a.style == b.style;
}

}  // namespace

int TerminalFrontEnd::run() {
    useUtf8Characters();
    SCREEN* terminal = newterm(nullptr, stdout, stdin);
    if (terminal == nullptr) {
        std::fprintf(stderr, "kelvane-sim: cannot use the terminal (TERM=%s)\n",
                     std::getenv("TERM") ? std::getenv("TERM") : "");
        return 1;
    }
    {
        StandardErrorCapture capture;
        raw();
        noecho();
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        curs_set(0);
        set_escdelay(25);
        mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
        mouseinterval(0);
        colours_ = coloursWanted();
        if (colours_) {
            start_color();
            use_default_colors();
            init_pair(kRedPair, COLOR_RED, -1);
            init_pair(kBluePair, COLOR_BLUE, -1);
        }
        TerminalSignals signals;
        InputWatcher watcher({STDIN_FILENO, capture.descriptor(), signals.descriptor()});
        UIWindow& window = *app_.window();

        uint64_t measurements = status_.measurements();
        draw();
        while (!exitStatus_) {
            const Clock::time_point wake = nextChange(Clock::now());
            const auto timeout =
                std::clamp(std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()),
                           std::chrono::milliseconds(0),
                           std::chrono::duration_cast<std::chrono::milliseconds>(kLongestSleep));
            bool changed = false;
            if (MainRunLoop::runOnce(timeout) > 0) {
                screen_.invalidate();
                changed = true;
            }
            if (watcher.ready()) {
                for (const int signal : signals.take()) {
                    if (signal == SIGWINCH) {
                        winsize size{};
                        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
                            resize_term(size.ws_row, size.ws_col);
                        }
                        shown_.reset();
                    } else {
                        quit(128 + signal);
                    }
                }
                for (std::string& line : capture.takeLines()) {
                    message_ = std::move(line);
                    messageAt_ = Clock::now();
                }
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
            if (!exitStatus_ && (changed || Clock::now() >= wake)) {
                draw();
            }
        }
        // While the signal handlers are still there: an interrupt now cannot leave the terminal
        // as ncurses set it.
        endwin();
    }
    delscreen(terminal);
    return *exitStatus_;
}

Clock::time_point TerminalFrontEnd::nextChange(Clock::time_point now) const {
    Clock::time_point next = status_.nextChange(now);
    if ((picture_ && picture_->animating) || fingers_.down()) {
        next = std::min(next, now + kMotionStep);
    }
    if (const std::optional<Clock::time_point> lift = fingers_.liftAt()) {
        next = std::min(next, *lift);
    }
    if (!message_.empty() && now - messageAt_ < kMessageShown) {
        next = std::min(next, messageAt_ + kMessageShown);
    }
    return next;
}

void TerminalFrontEnd::takePicture() {
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    picture_.emplace(screen_.draw(columns, rows, note(Clock::now()), &focus_));
}

void TerminalFrontEnd::draw() {
    takePicture();
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    ScreenCanvas canvas = picture_->canvas;
    if (help_.shown()) {
        help_.draw(canvas);
    }
    const bool whole =
        !shown_ || shown_->width() != canvas.width() || shown_->height() != canvas.height();
    if (whole) {
        clearok(stdscr, TRUE);
    }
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
    shown_ = std::move(canvas);
}

void TerminalFrontEnd::handleKey(int key) {
    if (key == kControlC) {
        quit(kInterruptedStatus);
        return;
    }
    if (help_.shown()) {
        handleHelpKey(key);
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
            if (!scrollText(-1) && picture_) {
                focus_.move(*picture_, -1);
            }
            return;
        case KEY_DOWN:
            if (!scrollText(1) && picture_) {
                focus_.move(*picture_, 1);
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
    if (const TapTarget* target = picture_->targetAt(event.x, event.y)) {
        focus_.focusOn(*picture_, *target);
        target->tap();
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

bool TerminalFrontEnd::scrollText(int64_t lines) {
    if (!picture_ || picture_->scrollRegions.empty()) {
        return false;
    }
    const ScrollRegion& region = picture_->scrollRegions.back();
    int64_t& offset = screen_.state().scrollOffsets[region.identity];
    lines = std::clamp(lines, -region.maximumOffset, region.maximumOffset);
    offset = std::clamp<int64_t>(offset + lines, 0, region.maximumOffset);
    return true;
}

int64_t TerminalFrontEnd::textPage() const {
    if (!picture_ || picture_->scrollRegions.empty()) {
        return 0;
    }
    return std::max(1, picture_->scrollRegions.back().area.height - 1);
}

std::string TerminalFrontEnd::note(Clock::time_point now) const {
    if (fingers_.down()) {
        return fingers_.note(now);
    }
    if (!message_.empty() && now - messageAt_ < kMessageShown) {
        return message_;
    }
    return "f: hold four fingers (a second opens the settings)  F: keep them down  ?: keys  "
           "q: quit";
}

}  // namespace kelvane
