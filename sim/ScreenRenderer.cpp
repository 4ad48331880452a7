#include "sim/ScreenRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/UIAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIWindow.h"
#include "sim/TextFit.h"
#include "sim/Utf8.h"

namespace kelvane {

namespace {

// Kept as UTF-32 so that one index picks one whole glyph; in UTF-8 each of these takes several
// bytes.
constexpr std::u32string_view kSpinnerFrames = U"⠋⠙⠹⠸⠼⠴⠦⠧⠇⠏";

constexpr CellStyle kPlain{};
constexpr CellStyle kBold{.bold = true};
constexpr CellStyle kFaint{.dim = true};
constexpr CellStyle kBar{.bold = true, .reverse = true};
constexpr CellStyle kTint{.colour = CellColour::Blue};
constexpr CellStyle kRed{.colour = CellColour::Red};

CellStyle styleForTint(const std::string& tint) {
    return tint.starts_with("red") ? kRed : kPlain;
}

// The lines of a short text broken at line feeds and wherever a line reaches `width` cells.
std::vector<std::string> wrap(const std::string& text, int width) {
    const WrappedText wrapped(text, width);
    std::vector<std::string> lines;
    for (int64_t i = 0; i < wrapped.lineCount(); ++i) {
        lines.emplace_back(wrapped.line(text, i));
    }
    return lines;
}

// Gives null both when the object is gone and when it is of another type, so callers check the
// result only when they use it.
template <typename Wanted>
std::shared_ptr<Wanted> objectOf(const ScreenNode& node) {
    return std::dynamic_pointer_cast<Wanted>(node.object.lock());
}

// The address serves only as a key for comparing and for the maps in RenderState; the temporary
// owner is released at once, so it must not be dereferenced. It is null once the object is gone.
const void* identityOf(const ScreenNode& node) {
    return node.object.lock().get();
}

}  // namespace

std::string glyphForSymbol(const std::string& name) {
    if (name == "trash") {
        return "✗";
    }
    if (name == "gear") {
        return "⚙";
    }
    if (name == "text.magnifyingglass") {
        return "⌕";
    }
    return "◆";
}

// `visible` is cut to the window here, so later centring and clamping against visible_ cannot
// place a menu or an alert outside the canvas's bounds on account of a larger terminal.
ScreenRenderer::ScreenRenderer(ScreenPicture& picture, RenderState& state, CellRect visible)
    : picture_(picture),
      canvas_(picture.window),
      state_(state),
      area_(picture.window.bounds()),
      visible_(visible.intersection(picture.window.bounds())) {}

// The window is remembered before the children are drawn because drawMenu copies window_ into its
// items' callbacks.
void ScreenRenderer::drawWindow(const ScreenNode& window) {
    window_ = objectOf<UIWindow>(window);
    Context context;
    context.rowOffset = area_.row;
    context.clip = area_;
    drawChildren(window, context);
}

void ScreenRenderer::draw(const ScreenNode& node, const Context& context) {
    const std::string& kind = node.kind;
    if (kind == "UINavigationController") {
        drawNavigationController(node, context);
    } else if (kind == "UIAlertController") {
        drawAlert(node, context);
    } else if (kind == "UIMenu") {
        drawMenu(node);
    } else if (kind == "UIViewController") {
        drawController(node, context);
    } else if (kind == "UITableViewCell") {
        drawCell(node, context);
    } else if (kind == "UILabel") {
        drawLabel(node, context);
    } else if (kind == "UIButton") {
        drawButton(node, context);
    } else if (kind == "UIActivityIndicatorView") {
        drawSpinner(node, context);
    } else if (kind == "UIImageView") {
        drawImage(node, context);
    } else if (kind == "UITextView") {
        drawTextView(node, context);
    } else if (kind == "UITableView") {
        picture_.kind = ScreenKind::Table;
        Context inTable = context;
        inTable.table = objectOf<UITableView>(node);
        drawChildren(node, inTable);
    } else {
        drawView(node, context);
    }
}

void ScreenRenderer::drawChildren(const ScreenNode& node, const Context& context) {
    for (const ScreenNode& child : node.children) {
        draw(child, context);
    }
}

void ScreenRenderer::drawController(const ScreenNode& node, const Context& context) {
    // A controller's view is opaque and covers what lies below it.
    picture_.layer = identityOf(node);
    picture_.kind = ScreenKind::App;
    const CellRect rect = cellsOf(node, context).intersection(context.clip);
    cover(rect);
    canvas_.fill(rect, U' ', kPlain);
    Context inside = context;
    inside.clip = rect;
    drawChildren(node, inside);
}

void ScreenRenderer::drawNavigationController(const ScreenNode& node, const Context& context) {
    // Its one child is the view of the controller on top.
    picture_.layer = node.children.empty() ? identityOf(node) : identityOf(node.children.front());
    const CellRect rect = cellsOf(node, context).intersection(context.clip);
    cover(rect);
    canvas_.fill(rect, U' ', kPlain);
    if (rect.height == 0) {
        return;
    }
    const CellRect bar{rect.column, rect.row, rect.width, 1};
    canvas_.fill(bar, U' ', kBar);
    // The title in the middle, beside the back button when there is one; cut when they would
    // meet.
    const std::string back = node.hasState("back") ? "‹ " + node.detail : "";
    const int backEnd = back.empty() ? rect.column : rect.column + 1 + cellsIn(back) + 1;
    const std::string title = cutEnd(node.text, rect.right() - backEnd - 1);
    const int titleWidth = cellsIn(title);
    canvas_.write(std::max(backEnd, rect.column + std::max(0, (rect.width - titleWidth) / 2)),
                  rect.row, title, kBar, bar);
    if (!back.empty()) {
        canvas_.write(rect.column + 1, rect.row, back, kBar, bar);
        std::weak_ptr<UINavigationController> navigation = objectOf<UINavigationController>(node);
        const CellRect hit{rect.column, rect.row, cellsIn(back) + 2, 1};
        addTarget({.texts = {node.detail, back},
                   .area = hit,
                   .highlight = hit,
                   .tap =
                       [navigation] {
                           std::shared_ptr<UINavigationController> shown = navigation.lock();
                           return shown != nullptr &&
                                  shown->popViewControllerAnimated(true) != nullptr;
                       },
                   .identity = identityOf(node)});
    }
    Context inside = context;
    inside.rowOffset += 1;
    inside.clip = {rect.column, rect.row + 1, rect.width, rect.height - 1};
    drawChildren(node, inside);
}

void ScreenRenderer::drawView(const ScreenNode& node, const Context& context) {
    const CellRect rect = cellsOf(node, context).intersection(context.clip);
    if (node.background.starts_with("black")) {
        // A dark translucent layer: what lies below shows through, dimmed, out of reach.
        cover(rect);
        canvas_.shade(rect);
        picture_.busy = true;
    } else if (!node.background.empty()) {
        cover(rect);
        canvas_.fill(rect, U' ', kPlain);
    }
    drawChildren(node, context);
}

void ScreenRenderer::drawCell(const ScreenNode& node, const Context& context) {
    const CellRect rect = cellsOf(node, context);
    // One blank row below the last row's box.
    picture_.contentRows = std::max(picture_.contentRows, rect.bottom() + 1);
    const CellRect visible = rect.intersection(context.clip);
    if (visible.height == 0) {
        return;
    }
    const bool boxed = rect.height >= 3 && rect.width >= 4;
    if (boxed) {
        canvas_.box(rect, kFaint);
    }
    const int row = rect.row + rect.height / 2;
    const CellRect line{rect.column + 1, row, std::max(0, rect.width - 2), 1};
    const CellRect inner = line.intersection(context.clip);
    int column = rect.column + 2;
    if (!node.image.empty()) {
        canvas_.write(column, row, glyphForSymbol(node.image), styleForTint(node.tint), inner);
        column += 2;
    }
    const CellStyle textStyle = node.hasState("selected") ? CellStyle{.reverse = true} : kPlain;
    // The accessory's value stays whole: the row's text gives way before it, cut with "…".
    int accessoryColumn = inner.right();
    for (const ScreenNode& accessory : node.children) {
        if (accessory.kind == "UILabel" || accessory.kind == "UIButton" ||
            accessory.kind == "UIActivityIndicatorView") {
            accessoryColumn = std::min(accessoryColumn, cellsOf(accessory, context).column);
        }
    }
    if (node.hasState("disclosure")) {
        accessoryColumn = std::min(accessoryColumn, rect.right() - 3);
        canvas_.write(rect.right() - 3, row, "›", kFaint, inner);
    }
    canvas_.write(column, row, cutEnd(node.text, std::max(1, accessoryColumn - 1 - column)),
                  textStyle, inner);

    TapTarget target{.texts = {node.text},
                     .area = visible,
                     .highlight = inner,
                     .tap = {},
                     .identity = identityOf(node)};
    for (const ScreenNode& accessory : node.children) {
        if (accessory.kind == "UILabel" && !accessory.text.empty()) {
            target.texts.push_back(accessory.text);
        }
    }
    std::weak_ptr<UITableView> table = context.table;
    std::weak_ptr<UITableViewCell> cell = objectOf<UITableViewCell>(node);
    target.tap = [table, cell] {
        std::shared_ptr<UITableView> shownIn = table.lock();
        std::shared_ptr<UITableViewCell> tapped = cell.lock();
        if (shownIn == nullptr || tapped == nullptr) {
            return false;
        }
        std::optional<NSIndexPath> indexPath = shownIn->indexPathForCell(*tapped);
        return indexPath && shownIn->tapRowAtIndexPath(*indexPath);
    };
    const std::size_t rowTarget = picture_.targets.size();
    addTarget(std::move(target));
    const bool rowAdded = picture_.targets.size() > rowTarget;

    Context accessories = context;
    accessories.row = row;
    accessories.clip = inner;
    drawChildren(node, accessories);

    // Enter on a row whose accessory is a button taps the button; the button lies in the row.
    for (std::size_t i = rowTarget + 1; rowAdded && i < picture_.targets.size(); ++i) {
        picture_.targets[i].within = picture_.targets[rowTarget].identity;
        for (const ScreenNode& accessory : node.children) {
            if (accessory.kind == "UIButton" &&
                picture_.targets[i].identity == identityOf(accessory)) {
                picture_.targets[rowTarget].activate = picture_.targets[i].tap;
            }
        }
    }
}

void ScreenRenderer::drawLabel(const ScreenNode& node, const Context& context) {
    const CellRect rect = cellsOf(node, context);
    // Only the context's clip cuts the text; a label longer than its own frame runs on past it.
    canvas_.write(rect.column, textRowOf(node, context), node.text, kPlain, context.clip);
}

void ScreenRenderer::drawButton(const ScreenNode& node, const Context& context) {
    const CellRect rect = cellsOf(node, context);
    const int row = textRowOf(node, context);
    // The text starts one cell in, and the hit area is two cells wider than the text: "Edit" is
    // hit over 6 cells. That width follows the text, not the button's frame.
    canvas_.write(rect.column + 1, row, node.text, kTint, context.clip);
    const CellRect hit =
        CellRect{rect.column, row, cellsIn(node.text) + 2, 1}.intersection(context.clip);
    std::weak_ptr<UIButton> button = objectOf<UIButton>(node);
    RenderState* state = &state_;
    addTarget({.texts = {node.text},
               .area = hit,
               .highlight = hit,
               .tap =
                   [button, state, hit] {
                       std::shared_ptr<UIButton> tapped = button.lock();
                       if (tapped == nullptr) {
                           return false;
                       }
                       // Set before the tap, because the tap may open a menu, and drawMenu places
                       // the menu by this anchor.
                       state->menuAnchor = hit;
                       return tapped->tap();
                   },
               .identity = identityOf(node)});
}

void ScreenRenderer::drawSpinner(const ScreenNode& node, const Context& context) {
    if (!node.hasState("animating")) {
        return;
    }
    const CellRect rect = cellsOf(node, context);
    // The frame number may grow past the number of glyphs: with ten glyphs, frame 12 shows the one
    // at index 2.
    const std::u32string glyph(
        1, kSpinnerFrames[static_cast<std::size_t>(state_.spinnerFrame) % kSpinnerFrames.size()]);
    const int column = rect.column + rect.width / 2;
    const int row = context.row ? *context.row : rect.row + rect.height / 2;
    // A spinner outside the terminal's part of the window is still written to the canvas but does
    // not mark the picture as animating.
    if (visible_.contains(column, row) && context.clip.contains(column, row)) {
        picture_.animating = true;
    }
    canvas_.write(column, row, encodeUtf8(glyph), kBold, context.clip);
}

void ScreenRenderer::drawImage(const ScreenNode& node, const Context& context) {
    if (node.image.empty()) {
        return;
    }
    const CellRect rect = cellsOf(node, context);
    canvas_.write(rect.column + rect.width / 2, textRowOf(node, context),
                  glyphForSymbol(node.image), styleForTint(node.tint), context.clip);
}

void ScreenRenderer::drawTextView(const ScreenNode& node, const Context& context) {
    const CellRect rect = cellsOf(node, context).intersection(context.clip);
    canvas_.fill(rect, U' ', kPlain);
    if (rect.width < 2 || rect.height < 1) {
        return;
    }
    picture_.kind = ScreenKind::Text;
    // The view shares its text with the description: a long log is never copied.
    const std::shared_ptr<const std::string> body =
        node.body ? node.body : std::make_shared<const std::string>();
    const std::string_view text = *body;
    // The last column holds the scroll marks.
    std::shared_ptr<const WrappedText> lines = wrappedText(node, body, rect.width - 1);
    const int64_t maximumOffset = std::max<int64_t>(0, lines->lineCount() - rect.height);
    const void* identity = identityOf(node);
    int64_t& offset = state_.scrollOffsets[identity];
    offset = std::clamp<int64_t>(offset, 0, maximumOffset);
    const std::optional<RenderState::TextMatch>& match = state_.textMatch;
    int row = rect.row;
    for (const std::string_view line : lines->lines(text, offset, rect.height)) {
        canvas_.write(rect.column, row, line, kPlain, rect);
        const auto lineStart = static_cast<uint64_t>(line.data() - text.data());
        if (match && match->identity == identity && match->start < lineStart + line.size() &&
            match->start + match->length > lineStart) {
            // The match, on this line, in reverse video.
            const uint64_t from = std::max(match->start, lineStart) - lineStart;
            const uint64_t to =
                std::min<uint64_t>(match->start + match->length, lineStart + line.size()) -
                lineStart;
            canvas_.highlight({rect.column + cellsIn(line.substr(0, from)), row,
                               cellsIn(line.substr(from, to - from)), 1});
        }
        ++row;
    }
    if (offset > 0) {
        canvas_.write(rect.right() - 1, rect.row, "▲", kFaint, rect);
    }
    if (offset < maximumOffset) {
        canvas_.write(rect.right() - 1, rect.bottom() - 1, "▼", kFaint, rect);
    }
    picture_.scrollRegions.push_back({identity, rect, maximumOffset, lines, body});
}

std::shared_ptr<const WrappedText> ScreenRenderer::wrappedText(
    const ScreenNode& node, const std::shared_ptr<const std::string>& text, int width) {
    const void* identity = identityOf(node);
    wrappedUsed_.insert(identity);
    RenderState::Wrapped& kept = state_.wrapped[identity];
    // A view given another text shares another string; the one kept here cannot be freed and
    // its address taken again meanwhile.
    if (kept.lines == nullptr || kept.lines->width() != width || kept.text != text) {
        kept.lines = std::make_shared<const WrappedText>(*text, width);
        kept.text = text;
    }
    return kept.lines;
}

void ScreenRenderer::drawAlert(const ScreenNode& node, const Context& context) {
    picture_.layer = identityOf(node);
    picture_.kind = ScreenKind::Alert;
    const CellRect covered = cellsOf(node, context).intersection(context.clip);
    cover(covered);
    canvas_.shade(covered);
    // The alert opens in the middle of what the terminal shows.
    const CellRect space = covered.intersection(visible_);

    struct Button {
        std::string label;
        CellStyle style;
        std::weak_ptr<UIAlertAction> action;
        const void* identity;
        std::string title;
    };
    std::vector<Button> buttons;
    int buttonsWidth = 0;
    for (const ScreenNode& action : node.children) {
        CellStyle style = kTint;
        if (action.hasState("destructive")) {
            style = kRed;
        } else if (action.hasState("cancel")) {
            style.bold = true;
        }
        Button button{"[ " + action.text + " ]", style, objectOf<UIAlertAction>(action),
                      identityOf(action), action.text};
        buttonsWidth += cellsIn(button.label) + (buttons.empty() ? 0 : 3);
        buttons.push_back(std::move(button));
    }
    const int widest = std::max(space.width - 6, 10);
    const int inner = std::min(
        std::max({cellsIn(node.text), buttonsWidth, std::min(cellsIn(node.detail), 44), 24}),
        widest);
    const std::vector<std::string> message = wrap(node.detail, inner);
    // A message taller than the space left scrolls, so the actions stay in sight.
    const int messageRows =
        std::clamp(space.height - 5, 1, std::max(1, static_cast<int>(message.size())));
    const int width = inner + 4;
    const int height = 5 + messageRows;
    const CellRect box{space.column + std::max(0, (space.width - width) / 2),
                       space.row + std::max(0, (space.height - height) / 2), width, height};
    canvas_.fill(box, U' ', kPlain);
    canvas_.box(box, kPlain);
    const auto centred = [&](int row, const std::string& text, CellStyle style) {
        const std::string shown = cutEnd(text, width - 4);
        canvas_.write(box.column + std::max(2, (width - cellsIn(shown)) / 2), row, shown, style,
                      box);
    };
    centred(box.row + 1, node.text, kBold);
    const void* identity = identityOf(node);
    const int64_t maximumOffset =
        std::max<int64_t>(0, static_cast<int64_t>(message.size()) - messageRows);
    int64_t& offset = state_.scrollOffsets[identity];
    offset = std::clamp<int64_t>(offset, 0, maximumOffset);
    for (int i = 0; i < messageRows && offset + i < static_cast<int64_t>(message.size()); ++i) {
        centred(box.row + 2 + i, message[static_cast<std::size_t>(offset + i)], kPlain);
    }
    if (maximumOffset > 0) {
        const CellRect shown{box.column + 1, box.row + 2, width - 2, messageRows};
        canvas_.write(box.right() - 2, shown.row, offset > 0 ? "▲" : " ", kFaint, box);
        canvas_.write(box.right() - 2, shown.bottom() - 1, offset < maximumOffset ? "▼" : " ",
                      kFaint, box);
        picture_.scrollRegions.push_back({identity, shown, maximumOffset});
    }
    const int buttonRow = box.bottom() - 2;
    int column = box.column + std::max(2, (width - buttonsWidth) / 2);
    std::weak_ptr<UIAlertController> alert = objectOf<UIAlertController>(node);
    for (const Button& button : buttons) {
        canvas_.write(column, buttonRow, button.label, button.style, box);
        const CellRect hit =
            CellRect{column, buttonRow, cellsIn(button.label), 1}.intersection(box);
        std::weak_ptr<UIAlertAction> action = button.action;
        addTarget({.texts = {button.title, button.label},
                   .area = hit,
                   .highlight = hit,
                   .tap =
                       [alert, action] {
                           std::shared_ptr<UIAlertController> shown = alert.lock();
                           std::shared_ptr<UIAlertAction> chosen = action.lock();
                           return shown != nullptr && chosen != nullptr && shown->tapAction(chosen);
                       },
                   .identity = button.identity});
        column += cellsIn(button.label) + 3;
    }
}

void ScreenRenderer::drawMenu(const ScreenNode& node) {
    picture_.layer = identityOf(node);
    picture_.kind = ScreenKind::Menu;
    // A tap anywhere but on an item only closes the menu.
    cover(area_);
    int inner = cellsIn(node.text);
    for (const ScreenNode& item : node.children) {
        inner = std::max(inner, cellsIn(item.text) + 2);
    }
    const int items = static_cast<int>(node.children.size());
    const int width = std::min(inner + 4, visible_.width);
    const int height = std::min(items + 4, visible_.height);
    // The items that fit; the others scroll into the box as the focus moves to them.
    const int rowsForItems = std::max(1, height - 4);
    CellRect box{visible_.column + (visible_.width - width) / 2,
                 visible_.row + (visible_.height - height) / 2, width, height};
    if (state_.menuAnchor) {
        box.column = state_.menuAnchor->right() - width;
        box.row = state_.menuAnchor->bottom();
    }
    box.column = std::clamp(box.column, visible_.column, visible_.right() - width);
    box.row = std::clamp(box.row, visible_.row, visible_.bottom() - height);

    std::optional<int> focused;
    std::optional<int> marked;
    for (int i = 0; i < items; ++i) {
        const ScreenNode& item = node.children[static_cast<std::size_t>(i)];
        if (identityOf(item) == state_.focus && state_.focus != nullptr) {
            focused = i;
        }
        if (item.hasState("on") && !marked) {
            marked = i;
        }
    }
    const void* identity = identityOf(node);
    const bool opened = !state_.menuOffsets.contains(identity);
    int& first = state_.menuOffsets[identity];
    if (const std::optional<int> keep = focused ? focused : opened ? marked : std::nullopt) {
        first = std::clamp(first, *keep - rowsForItems + 1, *keep);
    }
    first = std::clamp(first, 0, std::max(0, items - rowsForItems));

    canvas_.fill(box, U' ', kPlain);
    canvas_.box(box, kPlain);
    canvas_.write(box.column + 2, box.row + 1, cutEnd(node.text, width - 4), kFaint, box);
    const CellRect separator{box.column, box.row + 2, width, 1};
    canvas_.fill(separator.intersection(box), U'─', kPlain);
    canvas_.write(box.column, box.row + 2, "├", kPlain, box);
    canvas_.write(box.right() - 1, box.row + 2, "┤", kPlain, box);
    if (first > 0) {
        canvas_.write(box.right() - 3, box.row + 2, "▲", kPlain, box);
    }
    if (first + rowsForItems < items) {
        canvas_.write(box.right() - 3, box.bottom() - 1, "▼", kPlain, box);
    }

    std::weak_ptr<UIWindow> window = window_;
    for (int i = 0; i < items; ++i) {
        const ScreenNode& item = node.children[static_cast<std::size_t>(i)];
        const int row = box.row + 3 + i - first;
        const bool shown = i >= first && i < first + rowsForItems && row < box.bottom() - 1;
        const bool isMarked = item.hasState("on");
        if (shown) {
            canvas_.write(box.column + 2, row,
                          cutEnd(isMarked ? "✓ " + item.text : "  " + item.text, width - 4),
                          isMarked ? kBold : kPlain, box);
        }
        const CellRect hit = shown ? CellRect{box.column + 1, row, width - 2, 1} : CellRect{};
        std::weak_ptr<UIAction> action = objectOf<UIAction>(item);
        if (marked && *marked == i) {
            picture_.preferredFocus = picture_.targets.size();
        }
        picture_.targets.push_back({.texts = {item.text},
                                    .area = hit,
                                    .highlight = hit,
                                    .tap =
                                        [window, action] {
                                            std::shared_ptr<UIWindow> shownIn = window.lock();
                                            std::shared_ptr<UIAction> chosen = action.lock();
                                            return shownIn != nullptr && chosen != nullptr &&
                                                   shownIn->chooseMenuAction(chosen);
                                        },
                                    .identity = identityOf(item),
                                    .activate = {},
                                    .shown = shown});
    }
}

// Rounds outwards, so a cell touched only in part belongs to the frame. If a character were 8
// units wide, a frame from x = 12 to 30 would start at column 1 and end before column 4, giving 3
// columns.
CellRect ScreenRenderer::cellsOf(const ScreenNode& node, const Context& context) const {
    const CGRect& frame = node.frame;
    const int left = static_cast<int>(std::floor(frame.origin.x / kCharacterWidth));
    const int top = static_cast<int>(std::floor(frame.origin.y / kLineHeight));
    const int right =
        static_cast<int>(std::ceil((frame.origin.x + frame.size.width) / kCharacterWidth));
    const int bottom =
        static_cast<int>(std::ceil((frame.origin.y + frame.size.height) / kLineHeight));
    return {area_.column + left, context.rowOffset + top, std::max(0, right - left),
            std::max(0, bottom - top)};
}

// An accessory uses the row its cell fixed; anything else uses the row that holds the middle of
// its frame.
int ScreenRenderer::textRowOf(const ScreenNode& node, const Context& context) const {
    if (context.row) {
        return *context.row;
    }
    return context.rowOffset +
           static_cast<int>(std::floor(CGRectGetMidY(node.frame) / kLineHeight));
}

// A target counts as covered when its centre cell lies in `rect`: one at column 10 and 6 cells
// wide is judged by column 13. A target overlapped only at its edge therefore stays.
void ScreenRenderer::cover(CellRect rect) {
    std::erase_if(picture_.targets, [&rect](const TapTarget& target) {
        const CellRect& area = target.area;
        return rect.contains(area.column + area.width / 2, area.row + area.height / 2);
    });
}

void ScreenRenderer::addTarget(TapTarget target) {
    if (target.area.width > 0 && target.area.height > 0) {
        picture_.targets.push_back(std::move(target));
    }
}

}  // namespace kelvane
