#pragma once

namespace kelvane::inline platform {

// The key to the constructors of classes whose objects only work owned by a std::shared_ptr: they
// hand out strong or weak references to themselves, or others hold them weakly. Such a
// constructor takes a MadeByMake, which only classes derived from MakeOnly can name: the class's
// own factories (make() and the like) and its subclasses. So none of these objects is made on the
// stack or by a std::make_shared from outside, half-wired: a view that no superview can hold, a
// controller that gives its table no data source.

class MakeOnly {
  protected:
    // Made by MadeByMake(); `{}` makes none, so no caller passes one without naming it.
    struct MadeByMake {
        explicit MadeByMake() = default;
    };

    MakeOnly() = default;
    ~MakeOnly() = default;
};

}  // namespace kelvane::inline platform
