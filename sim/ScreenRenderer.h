#pragma once

// Draws what a window shows (its ScreenNode tree) into a picture, one terminal cell for each
// character width and line height of the toolkit's text measure: the navigation bar and title,
// the table's rows in their boxes with a glyph for each symbol image, labels, buttons, spinners,
// disclosure indicators, the open menu with its marked item, the alert, a dimmed overlay and the
// text of a text view. It also records what a tap can reach, as the toolkit hit-tests: whatever
// a controller, an alert, a menu or an opaque view covers is out of reach.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/ScreenNode.h"
#include "sim/ScreenPicture.h"

class UITableView;
class UIWindow;

// What the renderer keeps from one picture to the next.
struct RenderState {
    // Where the button that opened the menu was; the menu opens below it.
    std::optional<CellRect> menuAnchor;
    // How many lines each text view is scrolled down, by text view.
    std::map<const void*, int> scrollOffsets;
    // Which glyph turning spinners show.
    int spinnerFrame = 0;
};

class ScreenRenderer {
  public:
    // Draws into `area` of the picture's canvas; the window fills that area.
    ScreenRenderer(ScreenPicture& picture, RenderState& state, CellRect area);

    void drawWindow(const ScreenNode& window);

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

    CellRect cellsOf(const ScreenNode& node, const Context& context) const;
    int textRowOf(const ScreenNode& node, const Context& context) const;
    // Drops the targets that lie under `rect`.
    void cover(CellRect rect);
    void addTarget(TapTarget target);

    ScreenPicture& picture_;
    RenderState& state_;
    CellRect area_;
    std::weak_ptr<UIWindow> window_;
};

// The glyph a symbol image of that name is drawn as.
std::string glyphForSymbol(const std::string& name);
