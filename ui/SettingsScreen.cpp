/*
 * Builds the settings controller through its own factory and returns it upcast.
 */
#include "ui/SettingsScreen.h"

#include "ui/Zemry.h"

std::shared_ptr<UIViewController> makeSettingsScreen() {
    return Zemry::make();
}
