#pragma once

// Runs a script's commands against the app on the main run loop, in script mode's fixed screen
// of 80 by 24 cells. A tap acts as Enter does on what it finds, waiting up to 5 seconds for what
// shows its text to be reachable. A failed tap, back, dismiss or expect ends the script with a
// message on standard error in the form of the script's read errors, "FILE:LINE: message", and
// the screen at that moment.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/MainRunLoop.h"
#include "sim/FingerTouches.h"
#include "sim/ScreenPicture.h"
#include "sim/Script.h"

namespace kelvane {

class HostApp;
class SimScreen;

class ScriptRunner {
  public:
    // `scriptName` names the script in messages; `logPath` is the diagnostic log's file, for
    // expect-log, none when no tweak keeps one.
    ScriptRunner(HostApp& app, SimScreen& screen, std::string scriptName,
                 std::optional<std::string> logPath)
        : app_(app),
          screen_(screen),
          scriptName_(std::move(scriptName)),
          logPath_(std::move(logPath)) {}

    // 0 when every command succeeded, 1 when one failed.
    int run(const std::vector<ScriptCommand>& commands);

  private:
    bool runCommand(const ScriptCommand& command);
    // Waits until `holds` is true or the command's time has passed.
    bool await(const ScriptCommand& command, const std::function<bool()>& holds,
               const std::string& where);
    // Runs the main loop a little while before `deadline`; false once it has passed.
    bool awaitMore(MainRunLoop::Clock::time_point deadline);
    // Runs the main loop for `seconds`, looking at the app whenever it changed, as the terminal
    // draws it: what it shows (the Clear Cache overlay's end) reaches the status thread meanwhile.
    void runWatching(double seconds);
    ScreenPicture picture(int columns = kColumns, int rows = kRows);
    bool fail(const ScriptCommand& command, const std::string& why);

    static constexpr int kColumns = 80;
    static constexpr int kRows = 24;

    HostApp& app_;
    SimScreen& screen_;
    std::string scriptName_;
    std::optional<std::string> logPath_;
    FingerTouches fingers_;
    // Whether the app may have changed since the last picture.
    bool changed_ = true;
};

}  // namespace kelvane
