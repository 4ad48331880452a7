// The manual page that `cmake --install` installs: man renders it without a warning, and it
// names every option, key and script command that kelvane-sim has, and its exit statuses and
// files; --help points to it.

#include <gtest/gtest.h>

#include "sim/HelpOverlay.h"
#include "sim/Script.h"
#include "tests/sim/SimHarness.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// The page as man shows it in 80 columns, without its bold and underlining; empty when man is
// missing.
SubprocessResult renderedPage() {
    return runSubprocess(
        {"/bin/sh", "-c", "command -v man >/dev/null || exit 77; man --warnings -l \"$0\" | col -b",
         KELVANE_MANUAL_PAGE},
        {"MANWIDTH=80", "LC_ALL=C.UTF-8", "MANPAGER=cat", "PAGER=cat"}, 30s);
}

// The text of a section: from its heading to the next one.
std::string section(const std::string& page, const std::string& heading) {
    const std::size_t start = page.find("\n" + heading + "\n");
    if (start == std::string::npos) {
        return "";
    }
    std::size_t end = start + heading.size() + 2;
    while ((end = page.find('\n', end)) != std::string::npos && end + 1 < page.size() &&
           (page[end + 1] == ' ' || page[end + 1] == '\t' || page[end + 1] == '\n')) {
        ++end;
    }
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Whether `text` holds `part` with any run of blanks where `part` has one: man fills lines.
bool holdsFilled(std::string text, const std::string& part) {
    std::string flat;
    for (char character : text) {
        if (character == '\n' || character == '\t') {
            character = ' ';
        }
        if (character != ' ' || flat.empty() || flat.back() != ' ') {
            flat.push_back(character);
        }
    }
    return flat.find(part) != std::string::npos;
}

class ManualPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SubprocessResult rendered = renderedPage();
        if (rendered.exitCode == 77) {
            GTEST_SKIP() << "man is not installed";
        }
        ASSERT_EQ(rendered.exitCode, 0) << rendered.errors;
        EXPECT_EQ(rendered.errors, "") << "man warned about the page";
        page = rendered.output;
    }

    std::string page;
};

}  // namespace

TEST_F(ManualPageTest, HasTheSectionsOfAManualPage) {
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "THE SCREEN", "KEYS",
                                "SCRIPTS", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES"}) {
        EXPECT_NE(section(page, heading), "") << heading << "\n" << page;
    }
}

TEST_F(ManualPageTest, NamesEveryOptionKeyAndScriptCommand) {
    const std::string options = section(page, "OPTIONS");
    for (const char* option : {"--home DIR", "--make-demo DIR", "--bundle-id ID", "--group ID=DIR",
                               "--tweaks DIR", "--script FILE", "-h, --help", "--version"}) {
        EXPECT_TRUE(holdsFilled(options, option)) << option << "\n" << options;
    }
    const std::string keys = section(page, "KEYS");
    for (const auto& [key, meaning] : HelpOverlay::keys()) {
        EXPECT_TRUE(holdsFilled(keys, " " + key + " ")) << key << "\n" << keys;
    }
    const std::string commands = section(page, "SCRIPTS");
    for (const ScriptCommandHelp& command : scriptCommands()) {
        EXPECT_TRUE(holdsFilled(commands, command.usage)) << command.usage << "\n" << commands;
    }
    const std::string statuses = section(page, "EXIT STATUS");
    for (const char* status : {"0", "1", "2", "130"}) {
        EXPECT_TRUE(holdsFilled(statuses, std::string(" ") + status + " ")) << status;
    }
    const std::string files = section(page, "FILES");
    for (const char* file : {"Documents/telegram-data", "Library/Preferences/",
                             "Documents/zemryLogs.txt", "lib/kelvane/tweaks"}) {
        EXPECT_TRUE(holdsFilled(files, file)) << file << "\n" << files;
    }
}

TEST(HelpTest, ListsTheKeysAndScriptCommandsAndPointsToTheManualPage) {
    SubprocessResult run = runSim({"--help"}, "");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (const auto& [key, meaning] : HelpOverlay::keys()) {
        EXPECT_TRUE(run.output.find("  " + key + " ") != std::string::npos ||
                    run.output.find("  " + key + "\n") != std::string::npos)
            << key;
    }
    for (const ScriptCommandHelp& command : scriptCommands()) {
        EXPECT_NE(run.output.find("  " + command.usage), std::string::npos) << command.usage;
    }
    EXPECT_NE(run.output.find("man kelvane-sim"), std::string::npos) << run.output;
    // It fits a terminal of 80 columns, but for the line naming the installed tweaks
    // folder, whose path is as long as the install's prefix makes it.
    std::size_t start = 0;
    for (std::size_t end; (end = run.output.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = run.output.substr(start, end - start);
        if (line.find("(default: /") == std::string::npos) {
            EXPECT_LT(line.size(), 80u) << line;
        }
    }
}

}  // namespace kelvane
