#include "sim/TerminalFrontEnd.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/uikit/UIWindow.h"
#include "sim/HostApp.h"
#include "sim/ScreenActions.h"
#include "sim/SimScreen.h"
#include "sim/StandardErrorCapture.h"

namespace {

constexpr auto kTick = std::chrono::milliseconds(30);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr auto kMessageShown = std::chrono::seconds(6);
constexpr int kWheelLines = 3;
constexpr int kControlC = 3;
constexpr int kEscape = 27;
constexpr short kRedPair = 1;
constexpr short kBluePair = 2;

// Wide characters in the terminal's encoding: UTF-8, also where the environment names none.
void useUtf8Characters() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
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

short pairOf(const CellStyle& style) {
    if (!has_colors()) {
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
        if (has_colors()) {
            start_color();
            use_default_colors();
            init_pair(kRedPair, COLOR_RED, -1);
            init_pair(kBluePair, COLOR_BLUE, -1);
        }

        auto drawnAt = MainRunLoop::Clock::now();
        draw();
        while (!quit_) {
            MainRunLoop::runOnce(kTick);
            for (std::string& line : capture.takeLines()) {
                message_ = std::move(line);
                messageAt_ = MainRunLoop::Clock::now();
            }
            bool changed = false;
            for (int key = getch(); key != ERR && !quit_; key = getch()) {
                handleKey(key);
                changed = true;
            }
            if (changed || MainRunLoop::Clock::now() - drawnAt >= kRedrawInterval) {
                draw();
                drawnAt = MainRunLoop::Clock::now();
            }
        }
        endwin();
    }
    delscreen(terminal);
    return 0;
}

void TerminalFrontEnd::draw() {
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    std::set<const void*> before;
    if (picture_) {
        for (const TapTarget& target : picture_->targets) {
            before.insert(target.identity);
        }
    }
    picture_.emplace(screen_.draw(columns, rows, note()));

    // The focus stays on the same object, else on something showing the same text, else at the
    // same place; on a new layer (a menu, an alert) it starts at the top.
    const std::vector<TapTarget>& targets = picture_->targets;
    bool sameLayer = false;
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        sameLayer = sameLayer || before.contains(targets[i].identity);
        if (!found && targets[i].identity == focusIdentity_) {
            found = i;
        }
    }
    for (std::size_t i = 0; !found && i < targets.size(); ++i) {
        if (!focusText_.empty() && targets[i].texts.front() == focusText_) {
            found = i;
        }
    }
    if (found) {
        focusIndex_ = *found;
    } else if (!sameLayer) {
        focusIndex_ = 0;
    }
    if (!targets.empty()) {
        focusIndex_ = std::min(focusIndex_, targets.size() - 1);
        focusIdentity_ = targets[focusIndex_].identity;
        focusText_ = targets[focusIndex_].texts.front();
        picture_->canvas.highlight(targets[focusIndex_].highlight);
    }

    const ScreenCanvas& canvas = picture_->canvas;
    for (int row = 0; row < std::min(rows, canvas.height()); ++row) {
        for (int column = 0; column < std::min(columns, canvas.width()); ++column) {
            const Cell& cell = canvas.at(column, row);
            const wchar_t text[2] = {static_cast<wchar_t>(cell.character), L'\0'};
            cchar_t drawn;
            setcchar(&drawn, text, attributesOf(cell.style), pairOf(cell.style), nullptr);
            mvadd_wch(row, column, &drawn);
        }
    }
    wnoutrefresh(stdscr);
    doupdate();
}

void TerminalFrontEnd::handleKey(int key) {
    UIWindow& window = *app_.window();
    switch (key) {
        case 'q':
        case 'Q':
        case kControlC:
            quit_ = true;
            return;
        case 'f':
        case 'F':
            toggleFingers();
            return;
        case KEY_UP:
            if (!scrollText(-1)) {
                moveFocus(-1);
            }
            return;
        case KEY_DOWN:
            if (!scrollText(1)) {
                moveFocus(1);
            }
            return;
        case KEY_LEFT:
        case KEY_BTAB:
            moveFocus(-1);
            return;
        case KEY_RIGHT:
        case '\t':
            moveFocus(1);
            return;
        case KEY_PPAGE:
            scrollText(-(picture_ ? picture_->canvas.height() / 2 : 1));
            return;
        case KEY_NPAGE:
            scrollText(picture_ ? picture_->canvas.height() / 2 : 1);
            return;
        case '\n':
        case '\r':
        case ' ':
        case KEY_ENTER:
            tapFocused();
            return;
        case kEscape:
        case KEY_BACKSPACE:
        case 127:
            escape(window);
            return;
        case KEY_MOUSE:
            handleMouse();
            return;
        default:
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
        focusIdentity_ = target->identity;
        focusText_ = target->texts.front();
        target->tap();
    } else if (app_.window()->openMenu() != nullptr) {
        // A tap beside an open menu closes it.
        app_.window()->dismissMenu();
    }
}

void TerminalFrontEnd::moveFocus(int step) {
    if (!picture_ || picture_->targets.empty()) {
        return;
    }
    const auto count = static_cast<long>(picture_->targets.size());
    const long next = ((static_cast<long>(focusIndex_) + step) % count + count) % count;
    focusIndex_ = static_cast<std::size_t>(next);
    focusIdentity_ = picture_->targets[focusIndex_].identity;
    focusText_ = picture_->targets[focusIndex_].texts.front();
}

void TerminalFrontEnd::tapFocused() {
    if (picture_ && focusIndex_ < picture_->targets.size()) {
        picture_->targets[focusIndex_].tap();
    }
}

bool TerminalFrontEnd::scrollText(int lines) {
    if (!picture_ || picture_->scrollRegions.empty()) {
        return false;
    }
    const ScrollRegion& region = picture_->scrollRegions.back();
    int& offset = screen_.state().scrollOffsets[region.identity];
    offset = std::clamp(offset + lines, 0, region.maximumOffset);
    return true;
}

void TerminalFrontEnd::toggleFingers() {
    UIWindow& window = *app_.window();
    if (fingers_.fingersDown() > 0) {
        fingers_.liftAll(window);
    } else {
        fingers_.touchDown(window, 4);
    }
}

std::string TerminalFrontEnd::note() const {
    if (fingers_.fingersDown() > 0) {
        char held[64];
        std::snprintf(held, sizeof held, "%zu fingers down for %.1f s (f lifts them)",
                      fingers_.fingersDown(), UIEvent::currentTimestamp() - fingers_.downSince());
        return held;
    }
    if (!message_.empty() && MainRunLoop::Clock::now() - messageAt_ < kMessageShown) {
        return message_;
    }
    return "f: four fingers   arrows, Enter: tap   Esc: back   q: quit";
}
