// The script example of README.md, taken from the README itself and run as it is written, from a
// folder where build/sim/kelvane-sim is the kelvane-sim under test: it passes. That it passes
// every time is for `ctest --repeat until-fail:N -R ReadmeExample` to show.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/sim/SimHarness.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

// The shell block of the README that runs a script: from the line after its opening fence to
// the closing fence.
std::string scriptExample(const std::string& readme) {
    const std::size_t command = readme.find("build/sim/kelvane-sim --script - <<'SCRIPT'\n");
    if (command == std::string::npos) {
        return "";
    }
    const std::size_t start = readme.rfind("```sh\n", command);
    const std::size_t end = readme.find("\n```", command);
    if (start == std::string::npos || end == std::string::npos) {
        return "";
    }
    return readme.substr(start + 6, end + 1 - (start + 6));
}

}  // namespace

TEST(ReadmeExampleTest, TheScriptExamplePasses) {
    const std::string example = scriptExample(filetree::readText(KELVANE_README));
    ASSERT_FALSE(example.empty()) << "no script example in " << KELVANE_README;
    TemporaryFolder folder;
    std::filesystem::create_directories(folder / "build/sim");
    std::filesystem::create_symlink(KELVANE_SIM, folder / "build/sim/kelvane-sim");
    filetree::makeFolder(folder / "tmp");

    SubprocessResult result =
        runSubprocess({"/bin/sh", "-c", "cd \"$0\" && " + example, folder.path()},
                      {"TMPDIR=" + (folder / "tmp")}, std::chrono::seconds(60));
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
    EXPECT_NE(result.output.find("Deleted:"), std::string::npos) << result.output;
}

}  // namespace kelvane
