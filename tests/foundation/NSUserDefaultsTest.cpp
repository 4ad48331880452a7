#include "platform/foundation/NSUserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/foundation/DefaultsPropertyList.h"
#include "platform/foundation/UnicodeConversion.h"
#include "tests/support/BinaryPlistFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/DefaultsSandbox.h"
#include "tests/support/FileTree.h"
#include "tests/support/PlistlibDump.h"
#include "tests/support/PropertyListTree.h"

namespace kelvane {

using namespace std::literals;

namespace {

// One of every kind that XML holds, with the limit; written as the host may have left it.
constexpr std::string_view kEveryKindXML = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>maxCacheLimit</key>
	<integer>314572800</integer>
	<key>theme</key>
	<string>night &amp; day &lt;tab&gt;	é 😀</string>
	<key>launched</key>
	<date>2023-05-06T07:08:09Z</date>
	<key>token</key>
	<data>
	AAEC/w==
	</data>
	<key>ratio</key>
	<real>0.1</real>
	<key>smallest</key>
	<integer>-9223372036854775808</integer>
	<key>largest</key>
	<integer>18446744073709551615</integer>
	<key>enabled</key>
	<true/>
	<!-- a comment between values -->
	<key>nested</key>
	<dict><key>list</key><array><integer>1</integer><array><string></string></array><dict/></array></dict>
</dict>
</plist>
)";

// The same dictionary in the binary format, made by hand.
std::string everyKindBinary() {
    using F = BinaryPlistFixture;
    // add returns the number by which containers refer to an object, so children have to be added
    // before the array or dictionary that holds them.
    F file;
    auto add = [&](std::string encoded) { return file.add(std::move(encoded)); };
    // Keys and values alternate. A braced list is evaluated from left to right, so the objects are
    // added in the order written. Values must match the XML above: binary dates count seconds from
    // 2001-01-01 UTC, and 705049689 is 8160 days plus 25689 seconds, which is
    // 2023-05-06T07:08:09Z. "largest" needs the sixteen-byte integer form (marker 0x14), because
    // eight-byte integers are signed and 2^64 - 1 does not fit.
    std::vector<uint64_t> pairs = {
        add(F::ascii("maxCacheLimit")),
        add(F::integer(314572800)),
        add(F::ascii("theme")),
        add(F::utf16(u"night & day <tab>\té 😀")),
        add(F::ascii("launched")),
        add(F::date(705049689)),
        add(F::ascii("token")),
        add(F::data(std::string("\x00\x01\x02\xff", 4))),
        add(F::ascii("ratio")),
        add(F::real(0.1)),
        add(F::ascii("smallest")),
        add(F::integer(INT64_MIN)),
        add(F::ascii("largest")),
        add(std::string("\x14", 1) + std::string(8, '\0') + std::string(8, '\xff')),
        add(F::ascii("enabled")),
        add("\x09"),
        add(F::ascii("nested")),
    };
    const uint64_t empty = add(F::ascii(""));
    // The array [1, [""], {}], as in the XML; 0x10 0x01 is the integer 1 stored in one byte.
    const uint64_t inner =
        add(file.array({add("\x10\x01"), add(file.array({empty})), add(file.dictionary({}))}));
    pairs.push_back(add(file.dictionary({add(F::ascii("list")), inner})));
    // The root comes last; the trailer names it.
    return file.bytes(add(file.dictionary(pairs)));
}

// `xml` with its declared encoding changed to UTF-16, in UTF-16 with a byte-order mark.
std::string utf16File(std::string_view xml, bool bigEndian) {
    std::string text(xml);
    // The first "UTF-8" in the text is the one in the declaration. The text must contain it, since
    // replace throws when find gives npos.
    text.replace(text.find("UTF-8"), 5, "UTF-16");
    // The byte-order mark is U+FEFF written in the chosen byte order.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const std::u16string units = utf16FromUTF8(text).value();
    // Only the bytes within a unit change order, never the units of a surrogate pair: 😀 is D83D
    // DE00, giving D8 3D DE 00 in big-endian and 3D D8 00 DE in little-endian order.
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The mode is set after writing, so the umask has no say in it. A failed ASSERT leaves only this
// helper; the calling test goes on.
void writeFile(const std::string& path, const std::string& bytes, mode_t mode) {
    filetree::writeText(path, bytes);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// ASSERT macros need a function returning void, so a file that does not parse is recorded as a
// failure and replaced by the list read from empty text. The caller can then go on to its own
// checks.
DefaultsPropertyList readBack(const std::string& path) {
    std::optional<DefaultsPropertyList> read = DefaultsPropertyList::read(filetree::readText(path));
    if (!read) {
        ADD_FAILURE() << path << " does not read back";
        read = DefaultsPropertyList::read("");
    }
    return std::move(*read);
}

// Fails the test unless `after` holds every key of `before` but the limit with the same tree of
// values, and nothing else but the limit.
void expectSameOtherKeys(const PropertyList& before, const PropertyList& after) {
    const std::u16string limit = u"maxCacheLimit";
    std::span<const PropertyList::Index> pairs = before.items(before.object(before.root()));
    std::size_t others = 0;
    // Keys sit at even positions, each followed by its value, so the step is two.
    for (std::size_t pair = 0; pair < pairs.size(); pair += 2) {
        const std::u16string_view key = before.text(before.object(pairs[pair]));
        if (key == limit) {
            continue;
        }
        ++others;
        std::optional<PropertyList::Index> kept = after.valueForKey(after.root(), key);
        // The message gives the key's length because UTF-16 text cannot be streamed to it
        // directly.
        ASSERT_TRUE(kept.has_value()) << "lost a key of " << key.size() << " code units";
        EXPECT_TRUE(sameTree(before, pairs[pair + 1], after, *kept))
            << "changed the value of a key of " << key.size() << " code units";
    }
    // The loop finds lost or changed keys; this count finds added ones. The extra one is the
    // limit, which the callers have set before: nine keys in the every-kind dictionary make eight
    // others plus one.
    EXPECT_EQ(after.object(after.root()).count, others + 1);
}

// plistlib's reading of the rewritten file is its reading of the original, with the new limit.
void expectPlistlibSeesOnlyTheLimitChanged(const std::string& original,
                                           const std::string& rewritten, int64_t limit) {
    std::optional<std::string> before = plistlibDump(original);
    std::optional<std::string> after = plistlibDump(rewritten);
    if (!before || !after) {
        return;  // no python3 here: our own reader's check stands alone
    }
    const std::string line = "'maxCacheLimit' = ";
    const std::size_t at = before->find(line);
    ASSERT_NE(at, std::string::npos) << *before;
    // Swaps the old number, from after the equals sign up to the line's end, for the new limit.
    // The dumps are then compared whole, so a difference in any other line fails the test too.
    before->replace(at + line.size(), before->find('\n', at) - at - line.size(),
                    std::to_string(limit));
    EXPECT_EQ(*after, *before);
}

}  // namespace

class NSUserDefaultsTest : public DefaultsSandboxTest {};

TEST_F(NSUserDefaultsTest, NothingStoredReadsAsZero) {
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 0);
}

TEST_F(NSUserDefaultsTest, AWrittenIntegerIsInABinaryPropertyListFile) {
    defaults()->setInteger(314572800, "maxCacheLimit");
    EXPECT_TRUE(defaults()->synchronize());
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 314572800);
    // "bplist00" is the signature that opens a binary property list.
    EXPECT_TRUE(filetree::readText(preferences()).starts_with("bplist00"));
    struct stat status {};
    ASSERT_EQ(::stat(preferences().c_str(), &status), 0);
    // The mask drops the file-type bits; a newly created file is readable and writable by its
    // owner alone.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    if (std::optional<std::string> read = plistlibDump(preferences())) {
        EXPECT_EQ(*read, "'maxCacheLimit' = 314572800\n");
    }
}

TEST_F(NSUserDefaultsTest, ExtremeValuesRoundTrip) {
    // A missing key also reads as 0, so 0 comes last: if its write were skipped, INT64_MAX would
    // still be there.
    for (int64_t value : {int64_t{-1}, int64_t{-104857600}, INT64_MIN, INT64_MAX, int64_t{0}}) {
        defaults()->setInteger(value, "maxCacheLimit");
        EXPECT_TRUE(defaults()->synchronize());
        EXPECT_EQ(readBack(preferences()).integerForKey("maxCacheLimit"), value);
        EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), value);
    }
}

// Holds a function instead of the bytes, so the file is built inside the running test. The lambdas
// in the table capture nothing and therefore convert to this pointer type.
struct StoredFormCase {
    const char* name;
    std::string (*bytes)();
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one inherited from NSUserDefaultsTest.
class StoredFormTest : public NSUserDefaultsTest,
                       public ::testing::WithParamInterface<StoredFormCase> {};

TEST_P(StoredFormTest, TheLimitIsReadAndARewriteKeepsEveryOtherKeyExactly) {
    const std::string original = GetParam().bytes();
    writeFile(preferences(), original, 0644);
    // plistlib reads from a path, and the rewrite replaces the file at preferences(), so the
    // original needs a file of its own.
    const std::string copy = inHome("original.plist");
    filetree::writeText(copy, original);
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 314572800);
    EXPECT_EQ(defaults()->integerForKey("smallest"), INT64_MIN);

    defaults()->setInteger(209715200, "maxCacheLimit");
    ASSERT_TRUE(defaults()->synchronize());
    // Whatever form the file had before, a rewrite stores it as binary.
    EXPECT_TRUE(filetree::readText(preferences()).starts_with("bplist00"));
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 209715200);
    // Both lists are temporaries that live until this call returns, so the helper may hold views
    // into them meanwhile.
    expectSameOtherKeys(DefaultsPropertyList::read(original)->propertyList(),
                        readBack(preferences()).propertyList());
    expectPlistlibSeesOnlyTheLimitChanged(copy, preferences(), 209715200);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, StoredFormTest,
    ::testing::Values(
        StoredFormCase{"Binary", everyKindBinary},
        StoredFormCase{"XML", [] { return std::string(kEveryKindXML); }},
        StoredFormCase{"XMLWithByteOrderMark",
                       [] { return "\xEF\xBB\xBF" + std::string(kEveryKindXML); }},
        StoredFormCase{"UTF16LittleEndian", [] { return utf16File(kEveryKindXML, false); }},
        StoredFormCase{"UTF16BigEndian", [] { return utf16File(kEveryKindXML, true); }}),
    CaseName());

// XML 1.0 text can hold neither a nul nor most control characters, and property list dates in XML
// have whole seconds. A rewrite that passed through XML would therefore lose some of these values.
TEST_F(NSUserDefaultsTest, ARewriteKeepsWhatOnlyTheBinaryFormHolds) {
    using F = BinaryPlistFixture;
    F file;
    // One string object that two keys refer to; both must still lead to the same text after the
    // rewrite.
    const uint64_t shared = file.add(F::ascii("shared by two keys"));
    const std::string single("\x22\x3d\xcc\xcc\xcd"sv);  // 0.1 as a float
    // The sv suffix keeps nul bytes that a plain char pointer would end at. The limit's bytes 12
    // C0 00 00 are 300 * 2^20 = 314572800. The negative date lies before 2001, and 4.94e-324 is
    // the smallest positive double.
    const std::vector<uint64_t> pairs = {
        file.add(F::ascii("maxCacheLimit")),
        file.add(std::string("\x12\x12\xC0\x00\x00"sv)),  // 314572800 in four bytes
        file.add(F::ascii("nul")),
        file.add(F::ascii("a\0b"sv)),
        file.add(F::ascii("controls")),
        file.add(F::ascii("\x01 \x0B \x1F \x7F")),
        file.add(F::ascii("beyondTheBasicPlane")),
        file.add(F::utf16(u"\U0001F600 and \u00E9 and \0 and more"sv)),
        file.add(F::ascii("halfSecondLater")),
        file.add(F::date(705049689.5)),
        file.add(F::ascii("beforeTheEpoch")),
        file.add(F::date(-1234.000001)),
        file.add(F::ascii("single")),
        file.add(single),
        file.add(F::ascii("negativeZero")),
        file.add(F::real(-0.0)),
        file.add(F::ascii("tiny")),
        file.add(F::real(4.9406564584124654e-324)),
        file.add(F::ascii("oneByte")),
        file.add("\x10\x05"),
        file.add(F::ascii("first")),
        shared,
        file.add(F::ascii("second")),
        shared,
    };
    const std::string original = file.bytes(file.add(file.dictionary(pairs)));
    writeFile(preferences(), original, 0644);
    const std::string copy = inHome("original.plist");
    filetree::writeText(copy, original);

    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 314572800);
    defaults()->setInteger(419430400, "maxCacheLimit");
    ASSERT_TRUE(defaults()->synchronize());
    expectSameOtherKeys(DefaultsPropertyList::read(original)->propertyList(),
                        readBack(preferences()).propertyList());
    expectPlistlibSeesOnlyTheLimitChanged(copy, preferences(), 419430400);
}

TEST_F(NSUserDefaultsTest, ARewriteKeepsTheFilesModeAndOwner) {
    writeFile(preferences(), std::string(kEveryKindXML), 0644);
    // Giving a file to another owner normally takes root's rights, so ownership is checked in a
    // run as root and only the mode otherwise.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(preferences().c_str(), 4321, 4322), 0);
    }
    defaults()->setInteger(524288000, "maxCacheLimit");
    ASSERT_TRUE(defaults()->synchronize());
    struct stat status {};
    ASSERT_EQ(::stat(preferences().c_str(), &status), 0);
    // 0644 differs from the 0600 of a newly created file, so a rewrite that did not carry the mode
    // over would show.
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    if (root) {
        EXPECT_EQ(status.st_uid, 4321u);
        EXPECT_EQ(status.st_gid, 4322u);
    }
}

struct BadFileCase {
    const char* name;
    const char* contents;  // nullptr: the path is a folder
};

class UnreadableDefaultsTest : public NSUserDefaultsTest,
                               public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(UnreadableDefaultsTest, ReadsAsNothingStored) {
    // nullptr has to be handled first, as it stands for a folder and is no text to write.
    if (GetParam().contents == nullptr) {
        filetree::makeFolder(preferences());
    } else {
        filetree::writeText(preferences(), GetParam().contents);
    }
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 0);
}

// "Truncated" breaks off after a key and the digit 5, so a reader that accepted the part it had
// seen would give 5 instead of 0.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableDefaultsTest,
    ::testing::Values(BadFileCase{"Empty", ""}, BadFileCase{"Garbage", "\x01\x02 not a plist"},
                      BadFileCase{"Truncated",
                                  "<?xml version=\"1.0\"?><plist><dict><key>maxCacheLimit</key>"
                                  "<integer>5"},
                      BadFileCase{"NotADictionary",
                                  "<plist><array><integer>1</integer></array>"
                                  "</plist>"},
                      BadFileCase{"Folder", nullptr}),
    CaseName());

// Follows one value through failure and recovery: set while the file cannot be written, answered
// from memory, then merged into the restored file by a later synchronize.
TEST_F(NSUserDefaultsTest, AValueThatCannotBeWrittenLivesInMemoryUntilAWriteSucceeds) {
    defaults()->setInteger(1, "kept");
    ASSERT_TRUE(defaults()->synchronize());
    // The file's place is taken by a folder: nothing can be written there.
    std::string moved = preferences() + ".moved";
    ASSERT_EQ(std::rename(preferences().c_str(), moved.c_str()), 0);
    // The folder gets a child, so it cannot be cleared away by a plain rmdir either.
    filetree::makeFolder(preferences() + "/blocker");
    defaults()->setInteger(2, "maxCacheLimit");
    EXPECT_FALSE(defaults()->synchronize());
    // The first failure must not drop the pending value or count it as stored.
    EXPECT_FALSE(defaults()->synchronize());  // still only in memory
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 2);
    EXPECT_EQ(defaults()->integerForKey("kept"), 0);  // the file in the place is not readable
    std::filesystem::remove_all(preferences());
    ASSERT_EQ(std::rename(moved.c_str(), preferences().c_str()), 0);
    // Nothing is set anew here: the value still pending from before goes into the file beside the
    // older key "kept".
    EXPECT_TRUE(defaults()->synchronize());
    DefaultsPropertyList stored = readBack(preferences());
    EXPECT_EQ(stored.integerForKey("kept"), 1);
    EXPECT_EQ(stored.integerForKey("maxCacheLimit"), 2);
}

// Setting a key rewrites a file that all threads share, so a writer working from an outdated copy
// would drop keys of the others. Each thread has its own key and ends with round 19. A lost key
// would read as 0.
TEST_F(NSUserDefaultsTest, ConcurrentWritersNeverLoseEachOthersKeys) {
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i) {
        writers.emplace_back([i] {
            for (int round = 0; round < 20; ++round) {
                defaults()->setInteger(round, "key" + std::to_string(i));
                (void)defaults()->integerForKey("maxCacheLimit");
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // synchronize is not called, so the values must have reached the file through setInteger by
    // the time the threads are joined.
    DefaultsPropertyList stored = readBack(preferences());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(stored.integerForKey("key" + std::to_string(i)), 19);
    }
}

TEST_F(NSUserDefaultsTest, EachHomeHasItsOwnDefaults) {
    defaults()->setInteger(734003200, "maxCacheLimit");
    TemporaryFolder otherHome;
    HostProcessDescription other = HostProcess::current();
    other.homeFolder = otherHome.path();
    // Must precede the next defaults() call, which then has to answer for the new home, where
    // nothing is stored.
    describeHost(other);
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 0);
}

}  // namespace kelvane
