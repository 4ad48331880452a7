// The objects that only work owned by a std::shared_ptr cannot be made from outside their
// factories. Compiled with no case selected, the file must compile: none of the classes can be
// made from outside with the arguments of its factory. Each case (KELVANE_PROBE_CASE) tries a way
// round the key and must not compile.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane {

static_assert(!std::is_constructible_v<UIView>);
static_assert(!std::is_constructible_v<UIView, CGRect>);
static_assert(!std::is_constructible_v<UIWindow, CGRect>);
static_assert(!std::is_constructible_v<UIWindow, CGRect, Class>);
static_assert(!std::is_constructible_v<UILabel, CGRect>);
static_assert(!std::is_constructible_v<UITextView, CGRect>);
static_assert(!std::is_constructible_v<UIButton, UIButtonType>);
static_assert(!std::is_constructible_v<UIImageView, std::shared_ptr<UIImage>>);
static_assert(!std::is_constructible_v<UIActivityIndicatorView, UIActivityIndicatorViewStyle>);
static_assert(!std::is_constructible_v<UITableView, CGRect, UITableViewStyle>);
static_assert(!std::is_constructible_v<UITableViewCell, UITableViewCellStyle, std::string>);
static_assert(!std::is_constructible_v<UIViewController>);
static_assert(!std::is_constructible_v<UINavigationController>);
static_assert(
    !std::is_constructible_v<UIAlertController, std::string, std::string, UIAlertControllerStyle>);
static_assert(
    !std::is_constructible_v<UIAlertAction, std::string, UIAlertActionStyle, UIAlertActionHandler>);
static_assert(!std::is_constructible_v<UIAction, std::string, std::shared_ptr<UIImage>, std::string,
                                       UIActionHandler>);
static_assert(
    !std::is_constructible_v<UIMenu, std::string, std::vector<std::shared_ptr<UIAction>>>);
static_assert(
    !std::is_constructible_v<UILongPressGestureRecognizer, std::shared_ptr<NSObject>, SEL>);
static_assert(!std::is_constructible_v<SerialQueue, std::string>);
static_assert(!std::is_constructible_v<GlobalQueue, std::string, int>);

[[maybe_unused]] void makeFromOutside() {
#if KELVANE_PROBE_CASE == 1
    // A controller on the stack: no std::shared_ptr would own it for its table to hold.
    UIViewController controller;
#elif KELVANE_PROBE_CASE == 2
    // A bare std::make_shared.
    auto view = std::make_shared<UIView>(CGRectZero);
#elif KELVANE_PROBE_CASE == 3
    // The key named from outside.
    auto cell = std::make_shared<UITableViewCell>(MakeOnly::MadeByMake(),
                                                  UITableViewCellStyleSubtitle, "cell");
#elif KELVANE_PROBE_CASE == 4
    // The key made from `{}` without naming it.
    UILabel label({}, CGRectZero);
#endif
}

}  // namespace kelvane
