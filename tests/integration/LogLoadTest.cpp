// The built tweak's log, as a plain program sees it through dlopen and dlsym.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"
#include "tests/support/Subprocess.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

class LogLoadTest : public SandboxTest {};

TEST_F(LogLoadTest, APlainProgramLogsIntoDocumentsInItsHome) {
    filetree::makeFolder(inHome("Documents"));
    // The host hands each message to customLog as the value of "%@", so the percent signs in the
    // second one must survive. Lines are written asynchronously; without await-log the host could
    // exit before they reach the file.
    SubprocessResult run = runSubprocess({KELVANE_TWEAK_HOST, KELVANE_TWEAK_PATH, "path",
                                          "log:first line", "log:100% %d %@", "await-log:2"},
                                         {"HOME=" + home()}, 30s);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = inHome("Documents/zemryLogs.txt");
    EXPECT_EQ(run.output, log + "\n");
    // The raw string holds real line breaks, and regex_match must cover the whole text, so each
    // line has to end in a line feed with nothing after it.
    const std::regex form(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - first line
\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - 100% %d %@
)");
    EXPECT_TRUE(std::regex_match(filetree::readText(log), form)) << filetree::readText(log);
}

TEST_F(LogLoadTest, TheTweakExportsOnlyTheTwoLogFunctions) {
    SubprocessResult run =
        runSubprocess({KELVANE_NM, "-D", "--defined-only", KELVANE_TWEAK_PATH}, {}, 30s);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::set<std::string> names;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        // nm prints the name last on each line, so the text after the final space is the symbol.
        names.insert(line.substr(line.find_last_of(' ') + 1));
    }
    EXPECT_EQ(names, (std::set<std::string>{"customLog", "logFilePath"})) << run.output;
}

}  // namespace

}  // namespace kelvane
