// The loader: a library of the tweak folder is loaded into the app when its filter property list
// names the app, and only then; a filter that cannot be read, and a library that cannot be
// loaded, are reported and skipped. The tweak folder the build lays out works wherever it is
// copied.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "platform/foundation/BinaryPropertyListWriter.h"
#include "platform/foundation/XMLPropertyListReader.h"
#include "tests/sim/SimHarness.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

// Shows the status, then tries the settings gesture.
const std::string kProbe = "screen\npress 4 1.2\nwait 0.2\nscreen\n";

// An XML property list whose Filter dictionary holds `entries` (keys and values in XML).
std::string xmlFilter(const std::string& entries) {
    // The adjacent literals are joined first and `entries` goes between them unescaped, so it must
    // already be well-formed XML. An empty `entries` leaves an empty Filter dictionary, which is
    // how the NamesNoList case is made.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n<key>Filter</key>\n<dict>\n" +
           entries + "</dict>\n</dict>\n</plist>\n";
}

// Gives one dictionary entry for xmlFilter: a key and an array with a string for each value. Calls
// can be joined with + to give several entries, even under the same key. No values give an empty
// array, which is a different case from a missing key. Nothing is escaped, so a value must not
// hold < or &.
std::string strings(const std::string& key, const std::vector<std::string>& values) {
    std::string xml = "<key>" + key + "</key>\n<array>\n";
    for (const std::string& value : values) {
        xml += "<string>" + value + "</string>\n";
    }
    return xml + "</array>\n";
}

// The same property list in binary form.
std::string binaryForm(const std::string& xml) {
    // Going through the reader keeps the two forms equal in content, so a binary case differs from
    // its XML twin only in encoding. The check is EXPECT and not ASSERT because ASSERT returns
    // without a value and cannot stand in a function that returns a string.
    std::optional<PropertyList> list = readXMLPropertyList(xml);
    EXPECT_TRUE(list.has_value()) << xml;
    return list ? writeBinaryPropertyList(*list) : std::string();
}

// The same text with its lines ended by a carriage return and a line feed.
std::string withCarriageReturns(const std::string& text) {
    std::string result;
    for (char c : text) {
        // The line feed becomes two characters and any other character is copied as it is, so
        // "a\nb" becomes "a\r\nb".
        result += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return result;
}

// Bundles holding arrays nested `depth` deep.
std::string deeplyNested(int depth) {
    std::string xml = "<key>Bundles</key>\n";
    // All the opening tags are written first and then as many closing ones, so a depth of 2 gives
    // <array><array></array></array>. The outermost array's one item is thus an array and not a
    // string, which is what the loader must report, without running out of stack on the way down.
    for (int i = 0; i < depth; ++i) {
        xml += "<array>";
    }
    for (int i = 0; i < depth; ++i) {
        xml += "</array>";
    }
    return xml + "\n";
}

// One run of the loader: what the filter file holds, which app is started, and what must come of
// it. CaseName makes `name` part of the test's name, so it must be unique and made of letters and
// digits.
struct FilterCase {
    std::string name;
    std::optional<std::string> filter;  // the filter file's bytes; none for no filter file
    std::string bundleIdentifier;
    bool loaded;
    // An empty string is a claim too: the run must then print nothing at all on standard error.
    std::string said;  // on standard error
};

// Gives each test an app home filled with the demo and a separate tweak folder. GoogleTest builds
// a new fixture object for each test, so no library or filter is left over from the test before.
class TweakLoaderTest : public ::testing::Test {
  protected:
    // The demo is made by a run of its own, before the run that is tested. A fatal failure here
    // keeps the test's body from running against a home that was not filled.
    void SetUp() override { ASSERT_EQ(runSim({"--make-demo", home.path()}, "").exitCode, 0); }

    // Puts a copy of the built tweak into the tweak folder under `name`.
    void addTweak(const std::string& name) {
        // The folder is made before the copy, which needs it. copy_file throws when the target
        // already exists, so a name can be added only once in a test.
        filetree::makeFolder(tweaks.path());
        std::filesystem::copy_file(KELVANE_TWEAK_PATH, tweaks / name);
    }

    // Starts the app under the given identifier with this fixture's two folders. The identifier is
    // what the filter's Bundles are compared with, so a test can change either side of the
    // comparison.
    SubprocessResult probe(const std::string& bundleIdentifier) {
        return runSim(
            {"--home", home.path(), "--tweaks", tweaks.path(), "--bundle-id", bundleIdentifier},
            kProbe);
    }

    TemporaryFolder home;
    TemporaryFolder tweaks;
};

// The fixture above already derives from ::testing::Test, so only the parameter interface is added
// here. TestWithParam would bring in a second Test base.
class TweakFilterTest : public TweakLoaderTest, public ::testing::WithParamInterface<FilterCase> {};

const std::string kApp = "ph.telegra.Telegraph";
// Built from kApp when the program starts. Objects of one source file are initialised in the order
// they are defined, so this must stay below kApp.
const std::string kNamesTheApp = xmlFilter(strings("Bundles", {kApp}));

}  // namespace

TEST_P(TweakFilterTest, LoadsTheTweakOnlyWhenItsFilterNamesTheApp) {
    const FilterCase& tested = GetParam();
    addTweak("libkelvane.so");
    if (tested.filter) {
        filetree::writeText(tweaks / "libkelvane.plist", *tested.filter);
    }

    SubprocessResult run = probe(tested.bundleIdentifier);

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.output.find(tested.loaded ? "Tweaks  libkelvane.so\n" : "Tweaks  none loaded"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Kelvane") != std::string::npos, tested.loaded) << run.output;
    if (tested.said.empty()) {
        EXPECT_EQ(run.errors, "");
    } else {
        EXPECT_NE(run.errors.find(tweaks / "libkelvane.plist"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(tested.said), std::string::npos) << run.errors;
        // The first reason is on the Tweaks line too, not only behind the screen.
        EXPECT_NE(run.output.find("Tweaks  none loaded; libkelvane.so not loaded: " +
                                  (tweaks / "libkelvane.plist").substr(0, 20)),
                  std::string::npos)
            << run.output;
    }
}

// When both Bundles and Executables are given, both must match; Executables alone is enough.
// IsBrokenXml keeps 200 bytes, which end inside the opening tag of the Bundles key, and
// IsBrokenBinary keeps 40, which hold the header but not the trailer. TooLarge has 3000 lines of
// 38 bytes, about 114,000 bytes, while DeeplyNestedXml has 4000 pairs of tags of 15 bytes, about
// 60,000, and must still be read. The loader's size limit therefore has to lie between the two.
// The deeper binary case would take 180,000 bytes as XML.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweakFilterTest,
    ::testing::Values(
        FilterCase{"XmlNamesTheApp", kNamesTheApp, kApp, true, ""},
        FilterCase{"BinaryNamesTheApp", binaryForm(kNamesTheApp), kApp, true, ""},
        FilterCase{"XmlWithByteOrderMark", "\xEF\xBB\xBF" + kNamesTheApp, kApp, true, ""},
        FilterCase{"XmlWithCarriageReturns", withCarriageReturns(kNamesTheApp), kApp, true, ""},
        FilterCase{
            "BundlesGivenTwiceKeepTheLast",
            xmlFilter(strings("Bundles", {"com.example.notes"}) + strings("Bundles", {kApp})), kApp,
            true, ""},
        FilterCase{"NamesItAmongOthers", xmlFilter(strings("Bundles", {"com.example.notes", kApp})),
                   kApp, true, ""},
        FilterCase{"NamesAnotherApp", xmlFilter(strings("Bundles", {"com.example.notes"})), kApp,
                   false, ""},
        FilterCase{"NamesTheAppButTheAppIsAnother", kNamesTheApp, "com.example.notes", false, ""},
        FilterCase{"DiffersInLetterCase", xmlFilter(strings("Bundles", {"ph.telegra.telegraph"})),
                   kApp, false, ""},
        FilterCase{"EmptyBundles", xmlFilter(strings("Bundles", {})), kApp, false, ""},
        FilterCase{"ExecutablesNameTheAppToo",
                   xmlFilter(strings("Bundles", {kApp}) + strings("Executables", {"kelvane-sim"})),
                   kApp, true, ""},
        FilterCase{"ExecutablesAloneNameTheApp", xmlFilter(strings("Executables", {"kelvane-sim"})),
                   kApp, true, ""},
        FilterCase{"ExecutablesNameAnotherExecutable",
                   xmlFilter(strings("Bundles", {kApp}) + strings("Executables", {"Telegram"})),
                   kApp, false, ""},
        FilterCase{"IsMissing", std::nullopt, kApp, false, ""},
        FilterCase{"IsPlainText", kApp + "\n", kApp, false,
                   "is not a property list in XML (UTF-8) or binary form"},
        FilterCase{"IsJson", "{\"Filter\": {\"Bundles\": [\"" + kApp + "\"]}}", kApp, false,
                   "is not a property list in XML (UTF-8) or binary form"},
        FilterCase{"IsBrokenXml", kNamesTheApp.substr(0, 200), kApp, false,
                   "is not a well-formed XML property list"},
        FilterCase{"IsBrokenBinary", binaryForm(kNamesTheApp).substr(0, 40), kApp, false,
                   "is not a well-formed binary property list"},
        FilterCase{"HoldsNoFilter",
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Bundles</key>"
                   "<array><string>" +
                       kApp + "</string></array></dict></plist>",
                   kApp, false, "holds no Filter dictionary"},
        FilterCase{"NamesNoList", xmlFilter(""), kApp, false, "Filter names no Bundles"},
        FilterCase{"BundlesIsAString", xmlFilter("<key>Bundles</key><string>" + kApp + "</string>"),
                   kApp, false, "Filter's Bundles is not an array of strings"},
        FilterCase{"BundlesHoldsANumber",
                   xmlFilter("<key>Bundles</key><array><string>" + kApp +
                             "</string><integer>1</integer></array>"),
                   kApp, false, "Filter's Bundles is not an array of strings"},
        FilterCase{"AnotherKindOfFilter",
                   xmlFilter(strings("Bundles", {kApp}) + strings("Classes", {"UIWindow"})), kApp,
                   false, "Filter's Classes is not read by this loader"},
        FilterCase{"DeeplyNestedXml", xmlFilter(deeplyNested(4000)), kApp, false,
                   "Filter's Bundles is not an array of strings"},
        FilterCase{"DeeplyNestedBinary", binaryForm(xmlFilter(deeplyNested(12000))), kApp, false,
                   "Filter's Bundles is not an array of strings"},
        FilterCase{"TooLarge", xmlFilter(strings("Bundles", std::vector<std::string>(3000, kApp))),
                   kApp, false, "is too large for a filter"}),
    CaseName());

TEST_F(TweakLoaderTest, AFifoInTheFiltersPlaceIsReportedWithoutWaiting) {
    // This comes first because it also makes the folder that the FIFO is put in.
    addTweak("libkelvane.so");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // does so here. A loader that opened the filter before looking at its kind would hang.
    ASSERT_EQ(::mkfifo((tweaks / "libkelvane.plist").c_str(), 0644), 0);

    SubprocessResult run = probe(kApp);

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("libkelvane.plist is not a regular file"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.output.find("Tweaks  none loaded"), std::string::npos) << run.output;
}

TEST_F(TweakLoaderTest, ALibraryThatFailsToLoadIsReportedAndTheOthersStillLoad) {
    filetree::writeText(tweaks / "libbroken.so", "not a shared library\n");
    filetree::writeText(tweaks / "libbroken.plist", kNamesTheApp);
    addTweak("libkelvane.so");
    filetree::writeText(tweaks / "libkelvane.plist", kNamesTheApp);

    SubprocessResult run = probe(kApp);

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("cannot load libbroken.so"), std::string::npos) << run.errors;
    EXPECT_NE(run.output.find("Tweaks  libkelvane.so; cannot load libbroken.so: "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Kelvane"), std::string::npos) << run.output;
}

struct OddLibrary {
    std::string name;
    // Puts the odd thing at `path`. A plain function pointer is enough because the lambdas below
    // capture nothing. An ASSERT inside one leaves only that lambda, so the test goes on after it.
    void (*make)(const std::string& path);
};

// A library's place that holds no regular file: dlopen would open and read it, and wait on a FIFO.
class OddLibraryTest : public TweakLoaderTest, public ::testing::WithParamInterface<OddLibrary> {};

TEST_P(OddLibraryTest, IsReportedWithoutWaitingAndTheOthersStillLoad) {
    const std::string odd = tweaks / "libodd.so";
    filetree::makeFolder(tweaks.path());
    GetParam().make(odd);
    filetree::writeText(tweaks / "libodd.plist", kNamesTheApp);
    addTweak("libkelvane.so");
    filetree::writeText(tweaks / "libkelvane.plist", kNamesTheApp);

    SubprocessResult run = runSim({"--home", home.path(), "--tweaks", tweaks.path()}, kProbe, {},
                                  std::chrono::seconds(20));

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors,
              "kelvane-sim: cannot load libodd.so: " + odd + " is not a regular file\n");
    EXPECT_NE(run.output.find("Tweaks  libkelvane.so; cannot load libodd.so: "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Kelvane"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddLibraryTest,
    ::testing::Values(
        OddLibrary{"Fifo",
                   [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0755), 0); }},
        // The link's target does not end in .so, so the loader lists only the link.
        OddLibrary{"LinkToAFifo",
                   [](const std::string& path) {
                       // The FIFO is made as well as the link, since a link to nothing would test
                       // a missing file instead.
                       ASSERT_EQ(::mkfifo((path + ".fifo").c_str(), 0755), 0);
                       std::filesystem::create_symlink(path + ".fifo", path);
                   }},
        OddLibrary{"Folder", [](const std::string& path) { filetree::makeFolder(path); }}),
    CaseName());

TEST_F(TweakLoaderTest, AFilteredOutTweakNeverPurges) {
    addTweak("libkelvane.so");
    // The filter is readable but names another app, so the tweak is refused for that reason alone
    // and not for an error.
    filetree::writeText(tweaks / "libkelvane.plist",
                        xmlFilter(strings("Bundles", {"com.example.notes"})));
    // Taken after SetUp has written the demo, so any difference found later comes from the run
    // below.
    const auto before = filetree::snapshot(home.path());

    // The wait gives a tweak loaded by mistake time to start its work. The comparison that follows
    // also needs the app itself to leave its home unchanged during such a run.
    SubprocessResult run = runSim({"--home", home.path(), "--tweaks", tweaks.path()}, "wait 3\n");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(filetree::snapshot(home.path()), before);
}

TEST(TweakFolderTest, TheBuiltFolderHoldsTheTweakItsFilterAndThePlatformLibrary) {
    const std::string folder = KELVANE_TWEAK_FOLDER;
    for (const char* name : {"libkelvane.so", "libkelvane.plist", "libkelvane_platform.so"}) {
        EXPECT_TRUE(filetree::exists(folder + "/" + name)) << name;
    }
    // The filter is searched as text, so this holds only while the build writes it as XML; in
    // binary form the tags would not be there.
    EXPECT_NE(
        filetree::readText(folder + "/libkelvane.plist").find("<string>" + kApp + "</string>"),
        std::string::npos);
}

TEST(TweakFolderTest, ACopyLoadsElsewhereWithThePlatformLibraryBesideIt) {
    TemporaryFolder elsewhere;
    // The copy lies several folders deep in a place the build knows nothing of, so a library path
    // that is fixed or relative to the build's layout would not lead to it.
    const std::string copy = elsewhere / "somewhere/else/tweaks";
    std::filesystem::create_directories(copy);
    // Copies what the folder holds, not the folder itself, so the library ends up directly in
    // `copy`, where the probe looks for it.
    std::filesystem::copy(KELVANE_TWEAK_FOLDER, copy, std::filesystem::copy_options::recursive);
    TemporaryFolder home;

    // A process that links no platform library of its own: the copy's tweak finds the one
    // beside it.
    SubprocessResult loaded = runSubprocess({KELVANE_TWEAK_FOLDER_PROBE, copy + "/libkelvane.so"},
                                            {"HOME=" + home.path()}, std::chrono::seconds(30));
    ASSERT_EQ(loaded.exitCode, 0) << loaded.output << loaded.errors;
    // The folder is part of the expected text: finding the platform library is not enough, since
    // the one in the build folder would also load.
    EXPECT_EQ(loaded.output, "libkelvane_platform.so from " + copy + "\n");

    // And kelvane-sim loads the copy as it loads the built folder.
    ASSERT_EQ(runSim({"--make-demo", home / "app"}, "").exitCode, 0);
    SubprocessResult run = runSim({"--home", home / "app", "--tweaks", copy}, kProbe);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.output.find("Tweaks  libkelvane.so\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Kelvane"), std::string::npos) << run.output;
}

}  // namespace kelvane
