#pragma once

// A test fixture whose host process lives in a fresh temporary home folder: the home is the
// sandbox, the bundle identifier is "ph.telegra.Telegraph" and there are no application groups.
// Each test has a fresh default file manager. The previous host description and file manager come
// back at the end of each test.

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/HostProcess.h"
#include "tests/support/ScopedDefaultFileManager.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

class SandboxTest : public ::testing::Test {
  protected:
    SandboxTest();
    ~SandboxTest() override;

    const std::string& home() const { return sandbox_.path(); }
    std::string inHome(const std::string& relative) const { return sandbox_ / relative; }

    // Changes the host description for the rest of the test.
    void describeHost(HostProcessDescription description);

  private:
    TemporaryFolder sandbox_;
    HostProcessDescription previous_;
    ScopedDefaultFileManager files_;
};

}  // namespace kelvane
