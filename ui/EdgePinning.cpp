#include "ui/EdgePinning.h"

#include "platform/uikit/NSLayoutConstraint.h"

namespace kelvane {

void pinToEdges(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& container) {
    NSLayoutConstraint::activateConstraints({
        view->topAnchor().constraintEqualToAnchor(container->topAnchor()),
        view->leadingAnchor().constraintEqualToAnchor(container->leadingAnchor()),
        view->trailingAnchor().constraintEqualToAnchor(container->trailingAnchor()),
        view->bottomAnchor().constraintEqualToAnchor(container->bottomAnchor()),
    });
}

}  // namespace kelvane
