#include "ui/SettingsScreen.h"

#include "ui/Zemry.h"

namespace kelvane {

std::shared_ptr<UIViewController> makeSettingsScreen() {
    return Zemry::make();
}

}  // namespace kelvane
