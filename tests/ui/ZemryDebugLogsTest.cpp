#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "log/DiagnosticLog.h"
#include "platform/uikit/UITextView.h"
#include "tests/support/CaseName.h"
#include "tests/ui/SettingsScreenTest.h"

namespace kelvane {

namespace {

class ZemryDebugLogsTest : public SettingsScreenTest {
  protected:
    ZemryDebugLogsTest() { data.addAccount("account-1"); }

    // Opens the screen and selects "Check Debug Logs".
    void openLogs() {
        open();
        // Lets the opening measurement finish first, so that the row is selected on a settled
        // screen.
        ASSERT_TRUE(waitUntil([](const ScreenNode& shown) { return !cacheSize(shown).empty(); }));
        ASSERT_TRUE(tapRow(2));
    }

    // The text view of the shown log viewer, or nullptr.
    static const ScreenNode* logText(const ScreenNode& shown) {
        // The result points into `shown`, so the caller has to keep that node alive while using
        // it.
        return shown.findKind("UITextView");
    }
};

struct LogFileCase {
    std::string name;
    std::function<void(const std::string& path)> arrange;
    std::string shown;
};

class ZemryLogFileTest : public ZemryDebugLogsTest,
                         public ::testing::WithParamInterface<LogFileCase> {};

TEST_P(ZemryLogFileTest, TheViewerShowsTheWholeFileOrNoLogsFound) {
    const std::string path = logFilePath();
    ASSERT_EQ(path, documentsLog());
    GetParam().arrange(path);
    openLogs();

    ASSERT_EQ(navigation->viewControllers().size(), 2u) << "the viewer is pushed";
    EXPECT_EQ(navigation->topViewController()->title(), "Debug Logs");
    EXPECT_EQ(settings->tableView()->indexPathForSelectedRow(), std::nullopt);
    ScreenNode shown = screen();
    const ScreenNode& presented = shown.children.at(1);
    EXPECT_EQ(presented.text, "Debug Logs");
    EXPECT_EQ(presented.detail, "Kelvane") << "the way back leads to the settings";

    const ScreenNode* text = logText(shown);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->body, nullptr);
    EXPECT_EQ(*text->body, GetParam().shown);
    EXPECT_FALSE(text->hasState("editable"));
    EXPECT_TRUE(text->hasState("selectable"));
    EXPECT_TRUE(text->hasState("scrollEnabled"));
    EXPECT_EQ(text->tint, "label");
    EXPECT_EQ(text->background, "systemBackground");
    EXPECT_EQ(text->frame, navigation->topViewController()->view()->frameInWindow())
        << "the text fills the viewer";
    auto textView = std::dynamic_pointer_cast<UITextView>(text->object.lock());
    ASSERT_NE(textView, nullptr);
    ASSERT_NE(textView->font(), nullptr);
    EXPECT_TRUE(textView->font()->isMonospaced());
    EXPECT_EQ(textView->font()->pointSize(), 13);
    EXPECT_EQ(textView->font()->weight(), UIFontWeightRegular);
}

// The byte ff never occurs in UTF-8, and one bad line makes the viewer refuse the whole file,
// including the good line before it. In the last case c3 a9 is a single two-byte character, and
// the entry with a line break inside has to come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZemryLogFileTest,
    ::testing::Values(
        LogFileCase{"EmptyFile", [](const std::string&) {}, "No logs found."},
        LogFileCase{"MissingFile", [](const std::string& path) { std::filesystem::remove(path); },
                    "No logs found."},
        LogFileCase{"NotUtf8",
                    [](const std::string& path) {
                        filetree::writeText(path,
                                            "2024-05-01 10:00:00 - Deleted: a\n"
                                            "2024-05-01 10:00:01 - \xff\xfe broken\n");
                    },
                    "No logs found."},
        LogFileCase{"Text",
                    [](const std::string& path) {
                        filetree::writeText(path,
                                            "2024-05-01 10:00:00 - Deleted: caf\xc3\xa9\n"
                                            "2024-05-01 10:00:01 - two\nlines\n");
                    },
                    "2024-05-01 10:00:00 - Deleted: caf\xc3\xa9\n"
                    "2024-05-01 10:00:01 - two\nlines\n"}),
    CaseName());

// The most of a log that the viewer shows: of a larger log, the last part.
constexpr std::size_t kShownBytes = std::size_t{256} << 20;

// A sparse log of more than kShownBytes: holes, read as NUL bytes (text that is valid UTF-8),
// then `aroundCut` laid so that the shown part begins `intoIt` bytes into it, holes again, and
// `end` at the end.
void writeLargeLog(const std::string& path, const std::string& aroundCut, std::size_t intoIt,
                   const std::string& end) {
    constexpr std::size_t kSize = kShownBytes + (std::size_t{44} << 20);
    const int file = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(file, 0);
    const auto cut = static_cast<off_t>(kSize - kShownBytes);
    EXPECT_EQ(::pwrite(file, aroundCut.data(), aroundCut.size(), cut - static_cast<off_t>(intoIt)),
              static_cast<ssize_t>(aroundCut.size()));
    EXPECT_EQ(::pwrite(file, end.data(), end.size(), static_cast<off_t>(kSize - end.size())),
              static_cast<ssize_t>(end.size()));
    ::close(file);
}

struct LargeLogCase {
    std::string name;
    std::string aroundCut;
    std::size_t intoIt;
    std::string end;
    // How the shown text starts; "No logs found." for none.
    std::string shownStart;
};

class ZemryLargeLogTest : public ZemryDebugLogsTest,
                          public ::testing::WithParamInterface<LargeLogCase> {};

TEST_P(ZemryLargeLogTest, ShowsTheLastPartFromTheFirstLineStartedInIt) {
    const std::string path = logFilePath();
    writeLargeLog(path, GetParam().aroundCut, GetParam().intoIt, GetParam().end);
    openLogs();

    const ScreenNode screenShown = screen();
    const ScreenNode* text = logText(screenShown);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->body, nullptr);
    const std::string& shown = *text->body;
    if (GetParam().shownStart == "No logs found.") {
        EXPECT_EQ(shown, "No logs found.");
        return;
    }
    EXPECT_TRUE(shown.starts_with(GetParam().shownStart)) << shown.substr(0, 80);
    EXPECT_TRUE(shown.ends_with(std::string(1, '\0') + GetParam().end));
    EXPECT_EQ(shown.size(),
              kShownBytes - (GetParam().aroundCut.find(GetParam().shownStart) - GetParam().intoIt));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZemryLargeLogTest,
    ::testing::Values(
        // The shown part begins inside "- cut line": that line is left out.
        LargeLogCase{"CutInsideALine",
                     "2024-05-01 10:00:00 - cut line\n2024-05-01 10:00:01 - whole\n", 5,
                     "the last line\n", "2024-05-01 10:00:01 - whole\n"},
        // The byte before the shown part ends a line: the part starts with a whole line.
        LargeLogCase{"CutAtALineStart", "x\n2024-05-01 10:00:01 - whole\n", 2, "the last line\n",
                     "2024-05-01 10:00:01 - whole\n"},
        // No line starts in the part (a line feed that is its last byte starts none): it starts
        // at its first whole character.
        LargeLogCase{"CutInsideACharacter", "caf\xc3\xa9 \xe2\x9c\x93 tick", 7, "the last line\n",
                     " tick"},
        LargeLogCase{"OneLineWithoutALineFeed", "caf\xc3\xa9 \xe2\x9c\x93 tick", 4, "the last line",
                     " \xe2\x9c\x93 tick"},
        // Bytes that are not UTF-8 within the shown part.
        LargeLogCase{"NotUtf8", "cut\n\xff\xfe broken\n", 2, "the last line\n", "No logs found."},
        // Bytes that are not UTF-8 only before the shown part.
        LargeLogCase{"NotUtf8BeforeIt", "\xff\xfe broken\nwhole\n", 10, "the last line\n",
                     "whole\n"}),
    CaseName());

TEST_F(ZemryDebugLogsTest, ALineLoggedWhileTheViewerIsOpenShowsOnlyInALaterViewer) {
    filetree::writeText(logFilePath(), "2024-05-01 10:00:00 - first\n");
    openLogs();

    customLog("second");
    drainLog();
    EXPECT_EQ(*logText(screen())->body, "2024-05-01 10:00:00 - first\n");

    ASSERT_NE(navigation->popViewControllerAnimated(true), nullptr);
    ASSERT_TRUE(tapRow(2));
    const std::string later = *logText(screen())->body;
    EXPECT_TRUE(later.starts_with("2024-05-01 10:00:00 - first\n")) << later;
    EXPECT_TRUE(later.ends_with(" - second\n")) << later;
}

}  // namespace

}  // namespace kelvane
