#pragma once

// Runs a script's commands against the app on the main run loop, in script mode's fixed screen
// of 80 by 24 cells. A tap waits up to 5 seconds for what shows its text to be reachable. A
// failed tap, back, dismiss or expect ends the script with a message naming its line and the
// screen at that moment on standard error.

#include <vector>

#include "sim/FingerTouches.h"
#include "sim/ScreenPicture.h"
#include "sim/Script.h"

class HostApp;
class SimScreen;

class ScriptRunner {
  public:
    ScriptRunner(HostApp& app, SimScreen& screen) : app_(app), screen_(screen) {}

    // 0 when every command succeeded, 1 when one failed.
    int run(const std::vector<ScriptCommand>& commands);

  private:
    bool runCommand(const ScriptCommand& command);
    ScreenPicture picture();
    std::string screenText();
    bool fail(const ScriptCommand& command, const std::string& why);

    HostApp& app_;
    SimScreen& screen_;
    FingerTouches fingers_;
};
