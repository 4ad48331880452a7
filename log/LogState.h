#pragma once

// The diagnostic log's process-wide state: the host's first application group, the log file's
// location found from it, and the serial queue "com.zemry.varth" that appends the lines. Each is
// set up once, on first use, and never changes afterwards. The process has one such state, made
// on first use and never released (appends may still run while the process exits); a test puts
// a fresh one in its place for its own run.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "log/LogLineWriter.h"
#include "log/PendingMessages.h"
#include "platform/PassKey.h"
#include "platform/dispatch/Dispatch.h"

namespace kelvane {

// The host's first application group, when it has a container.
struct AppGroupInfo {
    std::string path;  // the container folder
};

class LogState {
  public:
    // Only the tests' FreshLogState can make one, and so put a state of its own in force.
    using TestKey = PassKey<class FreshLogState>;

    LogState() = default;
    LogState(const LogState&) = delete;
    LogState& operator=(const LogState&) = delete;

    // The state in force: the process's own unless a test has put another in its place.
    static LogState& current();
    // Puts `state` in force (nullptr: the process's own again); gives the state it replaces, or
    // nullptr for the process's own.
    static LogState* exchange(TestKey, LogState* state);

    // The log queue, created on first use on the calling thread.
    const dispatch_queue_t& queue();
    // Looked up once, on first use; absent when the host has no group or its first group has no
    // container.
    const std::optional<AppGroupInfo>& appGroupInfo();
    // The log file path, settled on first use. That first use also creates the log folder
    // (reporting a failure to the system log) and an empty log file where nothing exists yet.
    const std::string& location();
    // Hands a message to the log queue, which writes it as a line, timestamped then, after
    // those handed over before it. Never waits for the file.
    void submit(std::string_view message);

  private:
    static std::atomic<LogState*> inForce;

    // The device's dispatch_once takes only a token of static or global storage, and a state is
    // made on the heap (a fresh one for each test), so its guards are the standard library's.
    std::once_flag queueOnce_;
    dispatch_queue_t queue_;
    std::once_flag appGroupOnce_;
    std::optional<AppGroupInfo> appGroupInfo_;
    std::once_flag locationOnce_;
    std::string location_;
    PendingMessages pending_;
    // On the log queue only.
    LogLineWriter writer_;
};

}  // namespace kelvane
