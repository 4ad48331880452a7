#include <gtest/gtest.h>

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
        ASSERT_TRUE(waitUntil([](const ScreenNode& shown) { return !cacheSize(shown).empty(); }));
        ASSERT_TRUE(tapRow(2));
    }

    // The text view of the shown log viewer, or nullptr.
    static const ScreenNode* logText(const ScreenNode& shown) {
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
    EXPECT_EQ(text->text, GetParam().shown);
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

TEST_F(ZemryDebugLogsTest, ALineLoggedWhileTheViewerIsOpenShowsOnlyInALaterViewer) {
    filetree::writeText(logFilePath(), "2024-05-01 10:00:00 - first\n");
    openLogs();

    customLog("second");
    drainLog();
    EXPECT_EQ(logText(screen())->text, "2024-05-01 10:00:00 - first\n");

    ASSERT_NE(navigation->popViewControllerAnimated(true), nullptr);
    ASSERT_TRUE(tapRow(2));
    const std::string later = logText(screen())->text;
    EXPECT_TRUE(later.starts_with("2024-05-01 10:00:00 - first\n")) << later;
    EXPECT_TRUE(later.ends_with(" - second\n")) << later;
}

}  // namespace

}  // namespace kelvane
