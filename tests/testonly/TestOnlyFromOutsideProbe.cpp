// The entry points that only tests may use take a pass key that only the tests' helper class of
// each can make, or are private. Compiled with no case selected, the file must compile: no key
// can be made from outside. Each case (KELVANE_PROBE_CASE) calls one entry point from outside its
// helper and must not compile.

#include <chrono>
#include <memory>
#include <type_traits>

#include "core/CachedBasePath.h"
#include "hook/WindowHook.h"
#include "log/LogQueue.h"
#include "log/LogState.h"
#include "platform/foundation/NSFileManager.h"
#include "ui/Zemry.h"

namespace kelvane {

static_assert(!std::is_default_constructible_v<LogQueueTestKey>);
static_assert(!std::is_default_constructible_v<WindowHookTestKey>);
static_assert(!std::is_default_constructible_v<CachedBasePath::TestKey>);
static_assert(!std::is_default_constructible_v<LogState::TestKey>);
static_assert(!std::is_default_constructible_v<NSFileManager::TestKey>);

[[maybe_unused]] void callFromOutside() {
#if KELVANE_PROBE_CASE == 1
    // Waiting for the log queue, with the key named.
    (void)waitForLogQueue(LogQueueTestKey(), std::chrono::seconds(1));
#elif KELVANE_PROBE_CASE == 2
    // Waiting for the log queue, with the key made from `{}` without naming it.
    (void)waitForLogQueue({}, std::chrono::seconds(1));
#elif KELVANE_PROBE_CASE == 3
    // Reading the window hook's state.
    (void)windowHookState({});
#elif KELVANE_PROBE_CASE == 4
    // Reading a record of the automatic purge's base path.
    CachedBasePath record;
    (void)record.path({});
#elif KELVANE_PROBE_CASE == 5
    // Putting another log state in force.
    (void)LogState::exchange({}, nullptr);
#elif KELVANE_PROBE_CASE == 6
    // Putting another file manager in force.
    (void)NSFileManager::exchangeDefaultManager({}, nullptr);
#elif KELVANE_PROBE_CASE == 7
    // Giving the settings screen another table.
    Zemry::make()->setTableView(nullptr);
#endif
}

}  // namespace kelvane
