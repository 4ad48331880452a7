#include "platform/objc/ObjectBridge.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelvane {

namespace {

class Shape : public NSObject {
  public:
    Shape() : NSObject(nullptr) {}
};

class Circle : public Shape {};

class Label : public NSObject {
  public:
    Label() : NSObject(nullptr) {}
};

TEST(BridgeCast, GivesTheObjectAsItsOwnClassOrABaseAndHoldsIt) {
    auto circle = std::make_shared<Circle>();
    const id receiver = circle.get();

    std::shared_ptr<Circle> asCircle = bridge_cast<Circle>(receiver);
    std::shared_ptr<Shape> asShape = bridge_cast<Shape>(receiver);
    EXPECT_EQ(asCircle.get(), circle.get());
    EXPECT_EQ(asShape.get(), circle.get());
    // Both share the owner's count: the object lives while either is held.
    EXPECT_EQ(circle.use_count(), 3);
}

TEST(BridgeCast, GivesNothingForNilAnotherClassOrAnObjectNoPointerOwns) {
    auto label = std::make_shared<Label>();
    // It has the requested class, so its null result can only come from having no owning
    // std::shared_ptr.
    Circle onTheStack;
    EXPECT_EQ(bridge_cast<Circle>(nullptr), nullptr);
    EXPECT_EQ(bridge_cast<Circle>(label.get()), nullptr);
    EXPECT_EQ(bridge_cast<Circle>(&onTheStack), nullptr);
}

}  // namespace

}  // namespace kelvane
