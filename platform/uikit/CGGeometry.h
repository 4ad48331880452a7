#pragma once

namespace kelvane::inline platform {

// Points, sizes and rectangles in points. A rectangle's origin is its top-left corner; y grows
// downwards.

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

inline constexpr CGRect CGRectZero{};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return CGRect{{x, y}, {width, height}};
}

inline CGFloat CGRectGetMidX(const CGRect& rect) {
    return rect.origin.x + rect.size.width / 2;
}
inline CGFloat CGRectGetMidY(const CGRect& rect) {
    return rect.origin.y + rect.size.height / 2;
}

// Whether the point lies inside: the top and left edges belong to the rectangle, the bottom and
// right edges do not, so an empty rectangle contains nothing.
inline bool CGRectContainsPoint(const CGRect& rect, const CGPoint& point) {
    return point.x >= rect.origin.x && point.x < rect.origin.x + rect.size.width &&
           point.y >= rect.origin.y && point.y < rect.origin.y + rect.size.height;
}

}  // namespace kelvane::inline platform
