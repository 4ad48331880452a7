#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane {

namespace {

// Fixes position and size together, so the view's earlier frame no longer matters. It takes effect
// only if the view's autoresizing mask translation is off and both views are in the same tree; the
// tests below cover what happens otherwise.
void pinToEdges(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& to) {
    NSLayoutConstraint::activateConstraints({
        view->topAnchor().constraintEqualToAnchor(to->topAnchor()),
        view->leadingAnchor().constraintEqualToAnchor(to->leadingAnchor()),
        view->trailingAnchor().constraintEqualToAnchor(to->trailingAnchor()),
        view->bottomAnchor().constraintEqualToAnchor(to->bottomAnchor()),
    });
}

TEST(LayoutTest, FourEdgeConstraintsMakeASubviewFillItsSuperviewAndFollowItsSize) {
    auto parent = UIView::make(CGRectMake(20, 40, 300, 500));
    auto child = UIView::make(CGRectMake(5, 5, 10, 10));
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(child);
    pinToEdges(child, parent);

    parent->layoutIfNeeded();
    // The origin is (0, 0) and not (20, 40), because the frame is expressed in the parent's own
    // coordinates.
    EXPECT_EQ(child->frame(), CGRectMake(0, 0, 300, 500));

    // The constraints stay active after the first pass, so the new size needs only another layout
    // and no new pinning.
    parent->setFrame(CGRectMake(20, 40, 844, 390));
    parent->layoutIfNeeded();
    EXPECT_EQ(child->frame(), CGRectMake(0, 0, 844, 390));
}

TEST(LayoutTest, ConstraintsResolveInsideANestedViewOfAWindow) {
    auto window = UIWindow::make(CGRectMake(0, 0, 390, 844));
    auto container = UIView::make(CGRectMake(10, 100, 200, 300));
    auto child = UIView::make();
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(container);
    container->addSubview(child);
    pinToEdges(child, container);

    // Layout starts at the window and has to reach the child two levels down.
    window->layoutIfNeeded();

    EXPECT_EQ(child->frame(), CGRectMake(0, 0, 200, 300));
    // The child sits at (0, 0) in the container, whose origin (10, 100) is added to give window
    // coordinates.
    EXPECT_EQ(child->frameInWindow(), CGRectMake(10, 100, 200, 300));
}

TEST(LayoutTest, ConstraintsAreNotAppliedWhileTheAutoresizingMaskIsTranslated) {
    auto parent = UIView::make(CGRectMake(0, 0, 300, 500));
    auto child = UIView::make(CGRectMake(5, 6, 7, 8));
    parent->addSubview(child);
    // Translation was left at its default, which is on, so these active constraints must not
    // change the frame.
    pinToEdges(child, parent);

    parent->layoutIfNeeded();

    EXPECT_EQ(child->frame(), CGRectMake(5, 6, 7, 8));
}

TEST(LayoutTest, AnEdgeCanFollowASiblingsOppositeEdge) {
    auto parent = UIView::make(CGRectMake(0, 0, 300, 500));
    auto header = UIView::make(CGRectMake(0, 0, 300, 60));
    auto body = UIView::make();
    body->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(header);
    parent->addSubview(body);
    NSLayoutConstraint::activateConstraints({
        body->topAnchor().constraintEqualToAnchor(header->bottomAnchor()),
        body->leadingAnchor().constraintEqualToAnchor(parent->leadingAnchor()),
        body->trailingAnchor().constraintEqualToAnchor(parent->trailingAnchor()),
        body->bottomAnchor().constraintEqualToAnchor(parent->bottomAnchor()),
    });

    parent->layoutIfNeeded();

    // The top follows the header's bottom at 60 and the bottom stays at 500, which leaves a height
    // of 440.
    EXPECT_EQ(body->frame(), CGRectMake(0, 60, 300, 440));
}

TEST(LayoutTest, AnEdgeLeftUnconstrainedKeepsTheSizeAlongItsAxis) {
    auto parent = UIView::make(CGRectMake(0, 0, 300, 500));
    auto child = UIView::make(CGRectMake(5, 6, 40, 50));
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(child);
    NSLayoutConstraint::activateConstraints({
        child->trailingAnchor().constraintEqualToAnchor(parent->trailingAnchor()),
        child->bottomAnchor().constraintEqualToAnchor(parent->bottomAnchor()),
    });

    parent->layoutIfNeeded();

    // Only the far edges are fixed, so the view is shifted and not stretched: 300 - 40 = 260 and
    // 500 - 50 = 450, with the 40 by 50 size kept.
    EXPECT_EQ(child->frame(), CGRectMake(260, 450, 40, 50));
}

TEST(LayoutTest, AConstraintToAViewOutsideTheTreeIsIgnored) {
    auto parent = UIView::make(CGRectMake(0, 0, 300, 500));
    auto stranger = UIView::make(CGRectMake(0, 0, 10, 10));
    auto child = UIView::make(CGRectMake(5, 6, 7, 8));
    // Without this the frame would stay put for another reason, and the test would say nothing
    // about the unrelated view.
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(child);
    pinToEdges(child, stranger);

    parent->layoutIfNeeded();

    EXPECT_EQ(child->frame(), CGRectMake(5, 6, 7, 8));
}

TEST(LayoutTest, ActivatingTwiceKeepsOneActiveConstraint) {
    auto parent = UIView::make(CGRectMake(0, 0, 300, 500));
    auto child = UIView::make();
    parent->addSubview(child);
    auto top = child->topAnchor().constraintEqualToAnchor(parent->topAnchor());
    // Creating a constraint does not activate it; that takes the explicit call below.
    EXPECT_FALSE(top->isActive());

    NSLayoutConstraint::activateConstraints({top});
    NSLayoutConstraint::activateConstraints({top});

    EXPECT_TRUE(top->isActive());
    EXPECT_EQ(child->constraints().size(), 1u);
}

TEST(ViewTreeTest, AddingMovesAViewAndRemovingDetachesIt) {
    auto first = UIView::make();
    auto second = UIView::make();
    auto child = UIView::make();
    first->addSubview(child);
    // A view has one superview at a time, so this also takes the child out of the first view's
    // list.
    second->addSubview(child);

    EXPECT_TRUE(first->subviews().empty());
    ASSERT_EQ(second->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), second);

    child->removeFromSuperview();
    EXPECT_TRUE(second->subviews().empty());
    EXPECT_EQ(child->superview(), nullptr);
}

TEST(ViewTreeTest, ReAddingASubviewBringsItToTheFront) {
    auto parent = UIView::make();
    auto back = UIView::make();
    auto front = UIView::make();
    parent->addSubview(back);
    parent->addSubview(front);

    parent->addSubview(back);

    // Subviews are listed from back to front, so the view added again moves to the end.
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>>{front, back}));
}

TEST(ViewTreeTest, AViewCannotBecomeASubviewOfItselfOrOfItsOwnSubview) {
    auto parent = UIView::make();
    auto child = UIView::make();
    parent->addSubview(child);

    // Accepting this would close a loop in the tree, and a walk down the subviews would not end.
    // Both calls are ignored and leave the tree as it was.
    child->addSubview(parent);
    parent->addSubview(parent);

    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>>{child}));
}

TEST(ViewTreeTest, ViewWithTagSearchesTheViewThenItsSubviewsDepthFirst) {
    auto root = UIView::make();
    auto branch = UIView::make();
    auto leaf = UIView::make();
    auto later = UIView::make();
    leaf->setTag(9999);
    later->setTag(9999);
    root->addSubview(branch);
    branch->addSubview(leaf);
    root->addSubview(later);

    // The leaf lies deeper than the later view but comes first, since a branch is searched to its
    // end before the next sibling. A search level by level would return the later view.
    EXPECT_EQ(root->viewWithTag(9999), leaf);
    EXPECT_EQ(root->viewWithTag(7), nullptr);
    // An untagged view has tag 0, so the root matches before its subviews are looked at.
    EXPECT_EQ(root->viewWithTag(0), root);
}

TEST(ViewTreeTest, ARemovedViewThatNothingElseHoldsIsReleased) {
    auto parent = UIView::make();
    std::weak_ptr<UIView> watched;
    {
        auto child = UIView::make();
        watched = child;
        // When this scope ends, the parent holds the only strong reference, so the removal below
        // is what releases the child.
        parent->addSubview(child);
    }
    parent->subviews().front()->removeFromSuperview();

    EXPECT_TRUE(watched.expired());
}

TEST(ViewTreeTest, SettingTheCentreMovesTheViewAndKeepsItsSize) {
    auto view = UIView::make(CGRectMake(0, 0, 37, 37));

    view->setCenter({195, 422});

    // Half of 37 is 18.5, so the origin is 195 - 18.5 = 176.5 and 422 - 18.5 = 403.5. The halves
    // are kept, not rounded.
    EXPECT_EQ(view->frame(), CGRectMake(176.5, 403.5, 37, 37));
    EXPECT_EQ(view->center(), (CGPoint{195, 422}));
}

TEST(ViewTreeTest, HitTestingFindsTheFrontmostViewAtAPoint) {
    auto window = UIWindow::make(CGRectMake(0, 0, 390, 844));
    auto back = UIView::make(CGRectMake(0, 0, 390, 844));
    auto button = UIView::make(CGRectMake(10, 10, 50, 50));
    auto cover = UIView::make(CGRectMake(0, 400, 390, 444));
    window->addSubview(back);
    back->addSubview(button);
    window->addSubview(cover);

    // The point lies in both the back view and the button; a subview wins over the view that
    // contains it.
    EXPECT_EQ(window->hitTest({20, 20}), button);
    EXPECT_EQ(window->hitTest({100, 100}), back);
    // Back and cover both contain this point, and the cover wins because it was added to the
    // window later.
    EXPECT_EQ(window->hitTest({100, 500}), cover);
    // An x of 500 is beyond the window's width of 390, so not even the window itself is returned.
    EXPECT_EQ(window->hitTest({500, 500}), nullptr);
}

}  // namespace

}  // namespace kelvane
