#pragma once

namespace kelvane::inline platform {

// A key that only `Holder` can make. A call that takes one is open to that class alone: the
// test-only entry points that put a fresh process-wide object in force take the key of the
// tests' scoped helper that puts it back.
template <typename Holder>
class PassKey {
    friend Holder;
    PassKey() = default;
};

}  // namespace kelvane::inline platform
