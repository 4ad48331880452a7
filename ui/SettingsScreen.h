#pragma once

// The settings screen as the window hook opens it: a new Zemry, seen as the view controller it
// is, so that whoever presents it needs none of the cache operations it offers.

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace kelvane {

std::shared_ptr<UIViewController> makeSettingsScreen();

}  // namespace kelvane
