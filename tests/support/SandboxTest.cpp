#include "tests/support/SandboxTest.h"

#include "platform/foundation/NSFileManager.h"

namespace kelvane {

SandboxTest::SandboxTest()
    : previous_(HostProcess::current()), files_(std::make_shared<NSFileManager>()) {
    HostProcessDescription description;
    description.homeFolder = sandbox_.path();
    description.bundleIdentifier = "ph.telegra.Telegraph";
    HostProcess::set(description);
}

SandboxTest::~SandboxTest() {
    HostProcess::set(previous_);
}

void SandboxTest::describeHost(HostProcessDescription description) {
    HostProcess::set(std::move(description));
}

}  // namespace kelvane
