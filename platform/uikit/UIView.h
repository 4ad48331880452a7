#pragma once

// A rectangle on screen that holds other views. Views form a tree: each has at most one
// superview and draws its subviews in order, later ones above earlier ones. Frames are in the
// superview's coordinates; a view's bounds are its own rectangle at origin (0, 0).
//
// Views are used on the main thread only and are always owned by a std::shared_ptr (they are
// made through their classes' factories only): a superview holds its subviews strongly, a subview
// its superview weakly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/objc/NSObject.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/NSLayoutAnchor.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/ScreenNode.h"
#include "platform/uikit/UIColor.h"

namespace kelvane::inline platform {

class UIViewController;
class UIWindow;

class UIView : public NSObject {
  public:
    explicit UIView(MadeByMake key, CGRect frame = CGRectZero);
    // initWithFrame:
    static std::shared_ptr<UIView> make(CGRect frame = CGRectZero);
    ~UIView() override;

    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame) { frame_ = frame; }
    CGRect bounds() const { return CGRect{{0, 0}, frame_.size}; }
    // The midpoint of the frame, in the superview's coordinates. Setting it moves the view and
    // keeps its size.
    CGPoint center() const { return {CGRectGetMidX(frame_), CGRectGetMidY(frame_)}; }
    void setCenter(CGPoint center);

    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }

    const std::shared_ptr<UIColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::shared_ptr<UIColor> color) { backgroundColor_ = std::move(color); }

    // While on (the default), the view keeps the frame it is given and its constraints are not
    // applied.
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
        translatesAutoresizing_ = translates;
    }

    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window at the root of this view's tree, or nullptr when the tree has none.
    std::shared_ptr<UIWindow> window() const;

    // Adds `view` above every other subview, taking it from its old superview first. A view
    // cannot be added to itself or to one of its own subviews.
    void addSubview(const std::shared_ptr<UIView>& view);
    // Like addSubview, but at position `index` of the subviews (0 is the bottom).
    void insertSubview(const std::shared_ptr<UIView>& view, std::size_t atIndex);
    void removeFromSuperview();

    // This view if its tag is `tag`, else the first match among its subviews, depth-first;
    // nullptr if none.
    std::shared_ptr<UIView> viewWithTag(int64_t tag);
    // Whether `view` is this view or one of its ancestors.
    bool isDescendantOfView(const UIView& view) const;

    NSLayoutYAxisAnchor topAnchor();
    NSLayoutXAxisAnchor leadingAnchor();
    NSLayoutXAxisAnchor trailingAnchor();
    NSLayoutYAxisAnchor bottomAnchor();
    // The active constraints that place this view.
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const {
        return constraints_;
    }

    // The layout pass over this view's tree, top down: the controller owning the view adjusts it
    // first, then layoutSubviews places the subviews, then each subview lays out its own.
    void layoutIfNeeded();
    // Places the subviews: each subview that does not translate its autoresizing mask gets the
    // frame its constraints give. Subclasses that arrange their content extend it.
    virtual void layoutSubviews();

    // The frame in the coordinates of the root of the tree, normally the window.
    CGRect frameInWindow() const;
    // The frontmost view of this tree that contains `pointInWindow`, looking into a view's
    // subviews only where the view itself contains the point; nullptr if none does.
    std::shared_ptr<UIView> hitTest(CGPoint pointInWindow);

    // What the view shows: kind, tag, background, frame, and its subviews as children.
    virtual ScreenNode describe() const;

  protected:
    // A view that is an instance of the run-time class `cls` (nullptr for none).
    UIView(CGRect frame, Class cls);

  private:
    friend class NSLayoutConstraint;
    friend class UIViewController;

    void applyConstraints();
    bool canAdopt(const UIView& view) const;

    CGRect frame_;
    int64_t tag_ = 0;
    std::shared_ptr<UIColor> backgroundColor_;
    bool translatesAutoresizing_ = true;
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
    // The controller whose view this is; it takes part in the layout pass.
    std::weak_ptr<UIViewController> viewController_;
};

}  // namespace kelvane::inline platform
