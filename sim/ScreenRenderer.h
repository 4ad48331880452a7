#pragma once

// Draws what a window shows (its ScreenNode tree) into a picture's window canvas, one terminal
// cell for each character width and line height of the toolkit's text measure: the navigation
// bar and title, the table's rows in their boxes with a glyph for each symbol image, labels,
// buttons, spinners, disclosure indicators, the open menu with its marked item, the alert, a
// dimmed overlay and the text of a text view. It also records what a tap can reach, as the
// toolkit hit-tests: whatever a controller, an alert, a menu or an opaque view covers is out of
// reach. Menus and alerts open within the part of the window the terminal shows, and scroll
// when they do not fit in it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/uikit/ScreenNode.h"
#include "sim/ScreenPicture.h"
#include "sim/WrappedText.h"

namespace kelvane {

inline namespace platform {
class UITableView;
class UIWindow;
}  // namespace platform

// What the renderer keeps from one picture to the next.
struct RenderState {
    // Where the button that opened the menu was; the menu opens below it.
    std::optional<CellRect> menuAnchor;
    // How many lines each text view, and each alert's message, is scrolled down.
    std::map<const void*, int64_t> scrollOffsets;
    // The first item each menu shows.
    std::map<const void*, int> menuOffsets;
    // Which glyph turning spinners show.
    int spinnerFrame = 0;
    // The object of the focused target, which a menu scrolls to.
    const void* focus = nullptr;
    // Each text view's text broken into lines, kept while its text and width stay the same.
    struct Wrapped {
        std::shared_ptr<const std::string> text;
        std::shared_ptr<const WrappedText> lines;
    };
    std::map<const void*, Wrapped> wrapped;
    // The bytes of a text view's text that a search found, drawn in reverse video.
    struct TextMatch {
        const void* identity = nullptr;
        uint64_t start = 0;
        uint64_t length = 0;
    };
    std::optional<TextMatch> textMatch;
};

class ScreenRenderer {
  public:
    // Draws into the picture's window canvas; `visible` is the part of it the terminal shows.
    ScreenRenderer(ScreenPicture& picture, RenderState& state, CellRect visible);

    void drawWindow(const ScreenNode& window);

    // The objects whose wrapped text this picture used; the others' can go.
    const std::set<const void*>& wrappedTexts() const { return wrappedUsed_; }

  private:
    struct Context {
        // Rows added to every position: the navigation bar pushes its content down.
        int rowOffset = 0;
        CellRect clip;
        // The row that a cell's accessory is drawn on.
        std::optional<int> row;
        // The table whose cells are being drawn.
        std::weak_ptr<UITableView> table;
    };

    void draw(const ScreenNode& node, const Context& context);
    void drawChildren(const ScreenNode& node, const Context& context);
    void drawController(const ScreenNode& node, const Context& context);
    void drawNavigationController(const ScreenNode& node, const Context& context);
    void drawView(const ScreenNode& node, const Context& context);
    void drawCell(const ScreenNode& node, const Context& context);
    void drawLabel(const ScreenNode& node, const Context& context);
    void drawButton(const ScreenNode& node, const Context& context);
    void drawSpinner(const ScreenNode& node, const Context& context);
    void drawImage(const ScreenNode& node, const Context& context);
    void drawTextView(const ScreenNode& node, const Context& context);
    void drawAlert(const ScreenNode& node, const Context& context);
    void drawMenu(const ScreenNode& node);

    std::shared_ptr<const WrappedText> wrappedText(const ScreenNode& node,
                                                   const std::shared_ptr<const std::string>& text,
                                                   int width);
    CellRect cellsOf(const ScreenNode& node, const Context& context) const;
    int textRowOf(const ScreenNode& node, const Context& context) const;
    // Drops the targets that lie under `rect`.
    void cover(CellRect rect);
    void addTarget(TapTarget target);

    ScreenPicture& picture_;
    ScreenCanvas& canvas_;
    RenderState& state_;
    CellRect area_;
    CellRect visible_;
    std::weak_ptr<UIWindow> window_;
    std::set<const void*> wrappedUsed_;
};

// The glyph a symbol image of that name is drawn as.
std::string glyphForSymbol(const std::string& name);

}  // namespace kelvane
