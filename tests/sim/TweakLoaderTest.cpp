// The loader: a library of the tweak folder is loaded into the app when its filter names the
// app's bundle identifier, and only then; one that cannot be loaded is reported and skipped.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/sim/SimHarness.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Shows the status, then tries the settings gesture.
const std::string kProbe = "screen\npress 4 1.2\nwait 0.2\nscreen\n";

struct FilterCase {
    std::string name;
    std::optional<std::string> filter;  // the filter file's text; none for no filter file
    std::string bundleIdentifier;
    bool loaded;
    std::string said;  // on standard error
};

class TweakLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(runSim({"--make-demo", home.path()}, "").exitCode, 0); }

    // Puts a copy of the built tweak into the tweak folder under `name`.
    void addTweak(const std::string& name) {
        filetree::makeFolder(tweaks.path());
        std::filesystem::copy_file(KELVANE_TWEAK_PATH, tweaks / name);
    }

    SubprocessResult probe(const std::string& bundleIdentifier) {
        return runSim(
            {"--home", home.path(), "--tweaks", tweaks.path(), "--bundle-id", bundleIdentifier},
            kProbe);
    }

    TemporaryFolder home;
    TemporaryFolder tweaks;
};

class TweakFilterTest : public TweakLoaderTest, public ::testing::WithParamInterface<FilterCase> {};

}  // namespace

TEST_P(TweakFilterTest, LoadsTheTweakOnlyWhenItsFilterNamesTheApp) {
    const FilterCase& tested = GetParam();
    addTweak("libkelvane.so");
    if (tested.filter) {
        filetree::writeText(tweaks / "libkelvane.filter", *tested.filter);
    }

    SubprocessResult run = probe(tested.bundleIdentifier);

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.output.find(tested.loaded ? "Tweaks  libkelvane.so\n" : "Tweaks  none loaded\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Kelvane") != std::string::npos, tested.loaded) << run.output;
    EXPECT_NE(run.errors.find(tested.said), std::string::npos) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TweakFilterTest,
    ::testing::Values(
        FilterCase{"NamesTheApp", "ph.telegra.Telegraph\n", "ph.telegra.Telegraph", true, ""},
        FilterCase{"NamesItAmongOthersWithCommentsAndBlanks",
                   "# apps\n\n  com.example.notes \n\tph.telegra.Telegraph  \r\n",
                   "ph.telegra.Telegraph", true, ""},
        FilterCase{"NamesAnotherApp", "com.example.notes\n", "ph.telegra.Telegraph", false, ""},
        FilterCase{"NamesTheAppButTheAppIsAnother", "ph.telegra.Telegraph\n", "com.example.notes",
                   false, ""},
        FilterCase{"DiffersInLetterCase", "ph.telegra.telegraph\n", "ph.telegra.Telegraph", false,
                   ""},
        FilterCase{"NamesItOnlyInAComment", "# ph.telegra.Telegraph\n", "ph.telegra.Telegraph",
                   false, ""},
        FilterCase{"IsMissing", std::nullopt, "ph.telegra.Telegraph", false,
                   "libkelvane.so not loaded: cannot read"}),
    CaseName());

TEST_F(TweakLoaderTest, ALibraryThatFailsToLoadIsReportedAndTheOthersStillLoad) {
    filetree::writeText(tweaks / "libbroken.so", "not a shared library\n");
    filetree::writeText(tweaks / "libbroken.filter", "ph.telegra.Telegraph\n");
    addTweak("libkelvane.so");
    filetree::writeText(tweaks / "libkelvane.filter", "ph.telegra.Telegraph\n");

    SubprocessResult run = probe("ph.telegra.Telegraph");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("cannot load libbroken.so"), std::string::npos) << run.errors;
    EXPECT_NE(run.output.find("Tweaks  libkelvane.so\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Kelvane"), std::string::npos) << run.output;
}

TEST_F(TweakLoaderTest, AFilteredOutTweakNeverPurges) {
    addTweak("libkelvane.so");
    filetree::writeText(tweaks / "libkelvane.filter", "com.example.notes\n");
    const auto before = filetree::snapshot(home.path());

    SubprocessResult run = runSim({"--home", home.path(), "--tweaks", tweaks.path()}, "wait 3\n");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(filetree::snapshot(home.path()), before);
}
