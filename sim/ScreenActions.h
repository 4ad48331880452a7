#pragma once

namespace kelvane {

inline namespace platform {
class UIWindow;
}  // namespace platform

// Going back and dismissing on the key window, as a person does without a row or button to tap:
// the navigation bar's back button, swiping a presented screen down, an alert's cancel action,
// a tap beside an open menu.

// Goes back in the navigation controller shown on top, when it has a screen to go back to.
bool goBack(UIWindow& window);
// Closes the open menu; else cancels the alert shown on top (or dismisses it when it has no
// cancel action); else dismisses the controller presented on top. False when nothing is shown
// above the root controller.
bool dismissTop(UIWindow& window);
// The Esc key: closes the open menu or cancels the alert; else goes back; else dismisses.
bool escape(UIWindow& window);

}  // namespace kelvane
