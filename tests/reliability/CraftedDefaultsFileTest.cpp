// The user defaults against crafted files: values nested far deeper than any stack could take,
// and files that hold something that cannot be read exactly (unknown kinds, duplicate keys,
// cycles, overlapping objects, odd encodings). Deep files are read and rewritten whole; the
// others are never rewritten, and the value set lives in memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/DefaultsPropertyList.h"
#include "tests/support/BinaryPlistFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/DeepPlists.h"
#include "tests/support/DefaultsSandbox.h"

namespace kelvane {

using namespace std::literals;

namespace {

using F = BinaryPlistFixture;

// How many arrays deep the value under "deep" goes, each holding only the next.
int depthOfDeep(const DefaultsPropertyList& dictionary) {
    const PropertyList& list = dictionary.propertyList();
    std::optional<PropertyList::Index> value = list.valueForKey(list.root(), u"deep");
    int depth = 0;
    // A loop rather than recursion, so that walking 100000 arrays takes no more stack than walking
    // one. It follows the first item only and stops at a value that is not an array, which is not
    // counted, or after an empty array, which is: [[]] gives 2, and a missing key gives 0.
    while (value && list.object(*value).kind == PropertyList::Kind::Array) {
        ++depth;
        std::span<const PropertyList::Index> items = list.items(list.object(*value));
        value = items.empty() ? std::nullopt : std::optional(items[0]);
    }
    return depth;
}

// A binary dictionary of the limit and the key "other" holding `value` (an encoded object that
// may refer to the objects 0 to 3: the two keys, the limit and the value itself).
std::string binaryWithOther(const std::string& value) {
    // Objects are numbered in the order they are added: 0 is the key "maxCacheLimit", 1 the limit,
    // 2 the key "other", 3 the value and 4 the dictionary, which is the root. The crafted
    // references and offsets below count on these numbers, so adding or reordering an object here
    // changes what they mean: "\xA1\x03" is an array of one item, object 3, which is the array
    // itself.
    F file;
    file.add(F::ascii("maxCacheLimit"));
    file.add(F::integer(314572800));
    file.add(F::ascii("other"));
    file.add(value);
    return file.bytes(file.add(file.dictionary({0, 1, 2, 3})));
}

// An XML dictionary of the limit and the given keys and values, in the given encoding.
std::string xmlWith(std::string_view declaration, std::string_view more) {
    // The extra markup goes in unescaped, so a case can place a bad entity, a NUL or bytes that
    // are not UTF-8 inside an otherwise complete document.
    return std::string(declaration) +
           "\n<plist version=\"1.0\"><dict><key>maxCacheLimit</key><integer>314572800</integer>" +
           std::string(more) + "</dict></plist>\n";
}

constexpr std::string_view kUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Each code unit of ASCII text as UTF-16 in the given byte order, without a byte-order mark.
std::string asUTF16(std::string_view text, bool bigEndian) {
    std::string out;
    for (char c : text) {
        // The braces make a string of exactly two characters, so the NUL is kept. An "a" becomes
        // 00 61 in big-endian order and 61 00 in little-endian. This holds for ASCII alone, where
        // each character is one code unit with a zero high byte.
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
}

}  // namespace

class CraftedDefaultsFileTest : public DefaultsSandboxTest {};

struct DeepFileCase {
    const char* name;
    std::string (*bytes)(int depth);
    // Given to the builder, then expected back from depthOfDeep() once the file has been
    // rewritten.
    int depth;
};

class DeepDefaultsFileTest : public CraftedDefaultsFileTest,
                             public ::testing::WithParamInterface<DeepFileCase> {};

TEST_P(DeepDefaultsFileTest, IsReadAndRewrittenWholeWithoutRecursion) {
    filetree::writeText(preferences(), GetParam().bytes(GetParam().depth));
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 314572800);
    defaults()->setInteger(838860800, "maxCacheLimit");
    ASSERT_TRUE(defaults()->synchronize());
    // The file is parsed afresh instead of asking defaults(), which would give the new limit from
    // memory even if it had never reached the disk.
    std::optional<DefaultsPropertyList> stored =
        DefaultsPropertyList::read(filetree::readText(preferences()));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->integerForKey("maxCacheLimit"), 838860800);
    // Equal depth shows that the nesting was neither cut short nor flattened when the limit beside
    // it was changed.
    EXPECT_EQ(depthOfDeep(*stored), GetParam().depth);
    const PropertyList& list = stored->propertyList();
    EXPECT_EQ(list.text(list.object(*list.valueForKey(list.root(), u"theme"))), u"night");
}

INSTANTIATE_TEST_SUITE_P(Depths, DeepDefaultsFileTest,
                         ::testing::Values(DeepFileCase{"Binary", deepBinaryPlist, 100000},
                                           DeepFileCase{"XML", deepXMLPlist, 50000}),
                         CaseName());

// The files below differ from these in their fault alone.
TEST_F(CraftedDefaultsFileTest, TheFilesWithoutTheirFaultAreReadWhole) {
    // One good file for each way the cases below are built: binary, UTF-8 XML, and big-endian
    // UTF-16 XML with its byte-order mark. If a builder itself made files that cannot be read,
    // every case using it would pass without testing its fault; this test would then fail.
    for (const std::string& bytes :
         {binaryWithOther(F::ascii("lots")), xmlWith(kUTF8, "<key>theme</key><string>a</string>"),
          "\xFE\xFF"s + asUTF16(xmlWith("<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
                                        "<key>theme</key><string>ab</string>"),
                                true)}) {
        std::optional<DefaultsPropertyList> read = DefaultsPropertyList::read(bytes);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->integerForKey("maxCacheLimit"), 314572800);
    }
}

struct InexactFileCase {
    const char* name;
    // Takes no argument and captures nothing, so that each case can be a plain lambda that
    // converts to a function pointer.
    std::string (*bytes)();
};

class InexactDefaultsFileTest : public CraftedDefaultsFileTest,
                                public ::testing::WithParamInterface<InexactFileCase> {};

TEST_P(InexactDefaultsFileTest, ReadsAsNothingStoredAndIsNeverRewritten) {
    const std::string bytes = GetParam().bytes();
    filetree::writeText(preferences(), bytes);
    // Even where the file spells out 314572800, the limit reads as 0, as if it were not stored:
    // one fault anywhere sets the whole file aside, not just the value it sits in.
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 0);
    defaults()->setInteger(943718400, "maxCacheLimit");
    // Writing now would replace data that could not be read with a file holding only the new
    // limit, so the call has to report failure. The new value must still be readable afterwards,
    // and the file must match byte for byte.
    EXPECT_FALSE(defaults()->synchronize());
    EXPECT_EQ(defaults()->integerForKey("maxCacheLimit"), 943718400);
    EXPECT_EQ(filetree::readText(preferences()), bytes);
    // A refused write must not leave a temporary file behind either.
    EXPECT_EQ(itemsBesideTheFile(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, InexactDefaultsFileTest,
    ::testing::Values(
        // Binary: kinds that user defaults cannot hold, and structures no writer makes.
        InexactFileCase{"BinaryUID", [] { return binaryWithOther("\x80\x07"); }},
        InexactFileCase{"BinarySet", [] { return binaryWithOther("\xC1\x00"s); }},
        InexactFileCase{"BinaryNull", [] { return binaryWithOther("\x00"s); }},
        InexactFileCase{"BinaryIntegerBeyond64Bits",
                        [] {
                            // The marker 0x14 announces an integer of 2^4 = 16 bytes, highest byte
                            // first. The 1 is the last byte of the upper eight, so the number is
                            // 2^64, the smallest that no 64-bit integer can hold.
                            return binaryWithOther("\x14" + std::string(7, '\0') + "\x01" +
                                                   std::string(8, '\0'));
                        }},
        InexactFileCase{"BinaryASCIIStringWithAByteBeyondASCII",
                        [] { return binaryWithOther("\x52\x61\xE9"); }},
        InexactFileCase{"BinaryArrayHoldingItself", [] { return binaryWithOther("\xA1\x03"); }},
        InexactFileCase{"BinaryReferenceBeyondTheTable",
                        [] { return binaryWithOther("\xA1\x09"); }},
        InexactFileCase{"BinaryDuplicateKey",
                        [] {
                            // The two equal keys are separate objects, 0 and 2, so comparing
                            // references does not find the duplicate; their text has to be
                            // compared. Their values differ, 314572800 and 1, so keeping either
                            // one would be a guess.
                            F file;
                            file.add(F::ascii("maxCacheLimit"));
                            file.add(F::integer(314572800));
                            file.add(F::ascii("maxCacheLimit"));
                            file.add(F::integer(1));
                            return file.bytes(file.add(file.dictionary({0, 1, 2, 3})));
                        }},
        InexactFileCase{"BinaryOverlappingObjects",
                        [] {
                            // The value's offset points into the limit's eight bytes, where
                            // 0x12 reads as the marker of a four-byte integer.
                            std::string bytes = binaryWithOther(F::ascii("lots"));
                            // The file ends with a trailer of 32 bytes, and right before it stands
                            // the offset table: five objects with four bytes each. A change in the
                            // number of objects or in the offset width must be followed here.
                            const std::size_t table = bytes.size() - 32 - 5 * 4;
                            // The limit follows the 8-byte header and the first key, which takes
                            // one marker byte and 13 characters, so it starts at offset 22.
                            const std::size_t limit = 8 + 14;
                            // Entry 3 of the table belongs to the value, and its last byte is the
                            // lowest one. Changing that byte is enough, since every offset in so
                            // short a file is below 256. The limit is 0x12C00000, stored in eight
                            // bytes as 00 00 00 00 12 C0 00 00 after its marker, so the 0x12 lies
                            // at 22 + 5 = 27.
                            bytes[table + 3 * 4 + 3] = static_cast<char>(limit + 5);
                            return bytes;
                        }},
        InexactFileCase{"BinaryRootNotADictionary",
                        [] {
                            // An empty array is a proper property list in itself; it is refused
                            // because defaults need keys at the root.
                            F file;
                            return file.bytes(file.add(file.array({})));
                        }},
        // XML: what readers disagree on or the format does not define.
        InexactFileCase{
            "XMLDuplicateKey",
            [] { return xmlWith(kUTF8, "<key>maxCacheLimit</key><integer>1</integer>"); }},
        InexactFileCase{"XMLInnerDocumentTypeDeclarations",
                        [] {
                            return xmlWith(
                                std::string(kUTF8) + "<!DOCTYPE plist [<!ENTITY night \"day\">]>",
                                "<key>theme</key><string>&night;</string>");
                        }},
        InexactFileCase{"XMLUnknownEntity",
                        [] { return xmlWith(kUTF8, "<key>theme</key><string>&nbsp;</string>"); }},
        InexactFileCase{"XMLCarriageReturnInAString",
                        [] { return xmlWith(kUTF8, "<key>theme</key><string>a\r\nb</string>"); }},
        InexactFileCase{"XMLIntegerBeyond64Bits",
                        [] {
                            // This is 2^64, one more than the largest unsigned 64-bit integer.
                            return xmlWith(
                                kUTF8, "<key>other</key><integer>18446744073709551616</integer>");
                        }},
        InexactFileCase{
            "XMLDateWithFraction",
            [] { return xmlWith(kUTF8, "<key>when</key><date>2023-05-06T07:08:09.5Z</date>"); }},
        InexactFileCase{"XMLBadBase64",
                        [] { return xmlWith(kUTF8, "<key>blob</key><data>AA!A</data>"); }},
        InexactFileCase{"XMLNul", [] { return xmlWith(kUTF8, "<key>a\0b</key><true/>"s); }},
        InexactFileCase{
            "XMLNotUTF8",
            [] { return xmlWith(kUTF8, "<key>theme</key><string>\xE9t\xE9</string>"); }},
        InexactFileCase{"XMLDeclaredLatin1",
                        [] {
                            // Every byte here is ASCII and would read the same as UTF-8, so the
                            // declared encoding is the only thing that can make the reader refuse
                            // it.
                            return xmlWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                                           "<key>theme</key><string>night</string>");
                        }},
        InexactFileCase{"UTF16WithoutByteOrderMark",
                        [] {
                            return asUTF16(xmlWith("<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
                                                   "<key>theme</key><string>night</string>"),
                                           false);
                        }},
        InexactFileCase{"UTF16WithAnUnpairedSurrogate",
                        [] {
                            std::string text =
                                asUTF16(xmlWith("<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
                                                "<key>theme</key><string>ab</string>"),
                                        true);
                            // The search includes the "<" to find the string's value. The match
                            // starts at the high byte of "a", so overwriting that byte turns 00 61
                            // into D8 61, and the "b" that follows, 00 62, is no low surrogate to
                            // complete the pair.
                            const std::size_t a = text.find(asUTF16("ab<", true));
                            text[a] = '\xD8';  // "a" becomes a lone high surrogate
                            // The byte-order mark is added last, so that the position found above
                            // still fits the text.
                            return "\xFE\xFF" + text;
                        }},
        InexactFileCase{"UTF32",
                        [] {
                            // The first two bytes alone are also the mark of little-endian UTF-16;
                            // only the two zero bytes after them tell UTF-32 apart. The s suffix
                            // keeps those zeros, which would otherwise end the literal.
                            std::string text = "\xFF\xFE\x00\x00"s;
                            for (char c : xmlWith(kUTF8, "")) {
                                text += std::string{c, '\0', '\0', '\0'};
                            }
                            return text;
                        }},
        InexactFileCase{"OpenStep",
                        [] { return "{ maxCacheLimit = 314572800; theme = night; }"s; }},
        InexactFileCase{"JSON",
                        [] { return R"({"maxCacheLimit": 314572800, "theme": "night"})"s; }}),
    CaseName());

}  // namespace kelvane
