/*
 * Turns the bytes of an XML property list into a PropertyList, or into nothing at the first thing
 * it does not accept. The entry point at the end settles the encoding from the byte-order mark,
 * brings the text to UTF-8 and checks it as a whole, so that the parser can work byte by byte. The
 * parser then walks the text once from front to back with one shared position, and hands each
 * element's text to one of the free converters for numbers, dates and base64. What they return
 * goes into the list under construction, a container after everything it holds, and the root is
 * set last.
 */
#include "platform/foundation/XMLPropertyListReader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/UnicodeConversion.h"

namespace kelvane::inline platform {

namespace {

using Index = PropertyList::Index;

// The form the input bytes had. The parser sees UTF-8 in both cases and keeps this to compare with
// the encoding named in the XML declaration.
enum class Encoding { UTF8, UTF16 };

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Folds ASCII letters alone, so the result does not depend on the process's locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The characters of the names this format uses (the ASCII part of XML's name characters).
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':';
}

// Narrows the view without copying; text of nothing but white space becomes empty, which the
// number converters then refuse.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes a "-" or "+" off the front of `text`, if there is one; whether it was "-".
bool takeSign(std::string_view& text) {
    if (text.empty() || (text.front() != '-' && text.front() != '+')) {
        return false;
    }
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

// UTF-16 with a byte-order mark, as UTF-8, decoded straight from the bytes; none when its length
// is odd or a surrogate is unpaired.
std::optional<std::string> utf8FromUTF16Bytes(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    // Works on single bytes, so neither the alignment of the input nor the byte order of the
    // machine matters.
    auto unitAt = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    const std::size_t units = bytes.size() / 2;
    std::string text;
    // One byte per unit is exact for ASCII; other text makes the string grow as it is appended to.
    text.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        char32_t codePoint = unitAt(i);
        // The test of i + 1 comes before the reads of the next unit, so a high surrogate at the
        // very end does not read past the bytes.
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < units &&
            unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) <= 0xDFFF) {
            // The increment inside the call consumes the low surrogate too. D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (unitAt(++i) - 0xDC00);
        } else if (isSurrogate(codePoint)) {
            // Reached by a high surrogate without a low one after it, and by a low one that no
            // high one precedes.
            return std::nullopt;
        }
        appendUTF8(text, codePoint);
    }
    return text;
}

// An integer in decimal or, after "0x", hexadecimal, with an optional sign, in the range
// [INT64_MIN, UINT64_MAX].
std::optional<std::pair<uint64_t, bool>> integerFromText(std::string_view text) {
    text = trimmed(text);
    const bool negative = takeSign(text);
    int base = 10;
    // Needs at least one character after the prefix. A bare "0x" stays decimal and fails below,
    // where the parse stops at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    // Parsing into an unsigned type accepts no sign, so a second one as in "--5" fails. A
    // magnitude above UINT64_MAX is reported as an error, not wrapped.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    constexpr uint64_t kLowestMagnitude = uint64_t{1} << 63;  // of INT64_MIN
    if (negative) {
        if (magnitude > kLowestMagnitude) {
            return std::nullopt;
        }
        // Two's complement negation in unsigned arithmetic, which cannot overflow: 5 becomes
        // 0xFFFFFFFFFFFFFFFB, and 2^63 maps to itself, the bits of INT64_MIN.
        return std::pair{~magnitude + 1, false};
    }
    // The flag tells a positive value of 2^63 or more from a negative one with the same bits. 2^63
    // itself gives the bits of INT64_MIN with the flag set, while "-9223372036854775808" gives
    // them with it clear.
    return std::pair{magnitude, magnitude >= kLowestMagnitude};
}

// A real in decimal or scientific notation, or "nan", "inf", "infinity" with an optional sign,
// read exactly as the nearest double whatever the process's locale.
std::optional<uint64_t> realFromText(std::string_view text) {
    text = trimmed(text);
    const bool negative = takeSign(text);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads a sign of its own, which would let "+-1" through.
    if (text.empty() || text.front() == '-' || error != std::errc() ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    // The sign is applied to the finished double, so "-0" keeps its negative zero. The bits are
    // returned rather than the number.
    return std::bit_cast<uint64_t>(negative ? -value : value);
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Counts years from March, so that a leap day is the last day of its year and shifts no month
    // after it. January and February belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years as well, where plain division would round towards zero;
    // yearOfEra therefore stays within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // The factor 153 / 5 spreads the 30 and 31 day months from March on: 1 March gives 0, and 1
    // January gives (153 * 10 + 2) / 5 = 306.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 2001-01-01 the era is 5 and the day 306, so 730485 + 306 - 719468 = 11323.
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// A date in the standard form "YYYY-MM-DDTHH:MM:SSZ", as seconds since 2001-01-01 00:00:00 UTC.
std::optional<uint64_t> dateFromText(std::string_view text) {
    text = trimmed(text);
    constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kPattern.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // In the pattern a "d" stands for any digit and every other character for itself. After
        // this loop the fields can be read at fixed places without further checks.
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) {
            return std::nullopt;
        }
    }
    auto number = [&](std::size_t at, std::size_t length) {
        unsigned value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            value = value * 10 + unsigned(text[i] - '0');
        }
        return value;
    };
    const unsigned year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const unsigned hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // February has 29 here; the leap year test below takes that day away in other years.
    static constexpr unsigned kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is checked before it is used as an index into the table. A leap second, written as
    // 60, is refused.
    if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1] ||
        (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const int64_t days = daysFromCivil(year, month, day) - daysFromCivil(2001, 1, 1);
    // Dates before 2001 come out negative. 2001-01-02T00:00:01Z gives 1 * 86400 + 1 = 86401, and a
    // four-digit year keeps the count small enough for a double to hold exactly.
    const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return std::bit_cast<uint64_t>(static_cast<double>(seconds));
}

// Base64 with white space anywhere; padding, when present, only at the end and complete.
std::optional<std::string> dataFromBase64(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int sextets = 0;
    int padding = 0;
    for (char c : text) {
        if (isSpace(c)) {
            continue;
        }
        int value = -1;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            value = 63;
        } else if (c == '=') {
            // Padding is counted and not decoded; once one has been seen, anything but more
            // padding or white space fails the test below.
            ++padding;
            continue;
        }
        // Catches characters outside the alphabet, and data that goes on after padding.
        if (value < 0 || padding > 0) {
            return std::nullopt;
        }
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++sextets == 4) {
            bytes.push_back(static_cast<char>(group >> 16));
            bytes.push_back(static_cast<char>(group >> 8));
            bytes.push_back(static_cast<char>(group));
            group = 0;
            sextets = 0;
        }
    }
    // What is left: nothing, or two or three sextets (one or two bytes), padded to four or not.
    if (sextets == 1 || (padding > 0 && sextets + padding != 4) || (sextets == 0 && padding > 0)) {
        // A single left-over sextet has six bits, too few for a byte. Padding after a full group
        // is refused as well, so "QUJD====" does not pass.
        return std::nullopt;
    }
    if (sextets == 2) {
        // Two sextets hold 12 bits, of which the last four are dropped: "QQ==" is 16 and 16, so
        // 1040 >> 4 = 65, the letter A.
        bytes.push_back(static_cast<char>(group >> 4));
    } else if (sextets == 3) {
        // Three sextets hold 18 bits, two of them spare: "QUI=" gives 66824, whose shifts by 10
        // and by 2 yield 65 and 66.
        bytes.push_back(static_cast<char>(group >> 10));
        bytes.push_back(static_cast<char>(group >> 2));
    }
    return bytes;
}

// One tag as readTag found it. The name is a view into the document's text, so it is valid as long
// as that text is; closing and selfClosing are not both set.
struct Tag {
    std::string_view name;
    bool closing = false;      // </name>
    bool selfClosing = false;  // <name/>
    bool hasAttributes = false;
};

// Marks a container with no key waiting. An array keeps this value throughout; a dictionary
// returns to it after each complete pair.
constexpr Index kNoKey = std::numeric_limits<Index>::max();

// One open array or dictionary. What it holds so far lies at the end of the reader's one stack
// of items, from `start` on (a dictionary's pairs: key, value, key, value...), so that an open
// level takes twelve bytes however deep the nesting.
struct OpenContainer {
    uint32_t start = 0;  // within the pools' bounds (PropertyList::kLargestPool)
    Index key = kNoKey;  // a dictionary's key still waiting for its value
    bool dictionary = false;
};

// A single-use parser: every step moves the shared position forward, and a failed step leaves it
// and the half-built list as they are, so a failure has to end the whole read.
class XMLReader {
  public:
    XMLReader(std::string_view text, Encoding encoding) : text_(text), encoding_(encoding) {}

    std::optional<PropertyList> read() {
        // The declaration has to be tried first, since skipMiscellany would pass over it as an
        // ordinary processing instruction and its encoding would go unchecked.
        if (!readDeclaration() || !skipMiscellany(true)) {
            return std::nullopt;
        }
        // Every value starts with a tag of its own and takes six bytes at least ("<key/>"), so
        // room for that many objects spares the table growing by copying itself.
        const auto tags = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '<'));
        // The smaller of the two bounds is taken because closing tags and comments hold "<" too,
        // and must not inflate the table beyond what the text could hold.
        list_.reserve(std::min(tags, text_.size() / 6), 0, 0, 0);
        std::optional<Tag> first = readTag();
        if (!first || first->closing) {
            return std::nullopt;
        }
        std::optional<Index> root;
        // Attributes are accepted on this element, such as its version, and ignored; readValue
        // refuses them on the value elements.
        if (first->name == "plist") {
            // The conditions run from left to right, and each continues where the one before it
            // stopped. An empty plist fails in readValue, which meets a closing tag with nothing
            // open.
            if (first->selfClosing || !skipMiscellany(false) || !(root = readValue(readTag())) ||
                !skipMiscellany(false)) {
                return std::nullopt;
            }
            std::optional<Tag> end = readTag();
            // A second value in the plist fails here, because its tag is not a closing one.
            if (!end || !end->closing || end->name != "plist") {
                return std::nullopt;
            }
        } else if (first->hasAttributes || !(root = readValue(first))) {
            return std::nullopt;
        }
        // After the root, white space, comments and processing instructions may follow, and then
        // the text must end.
        if (!skipMiscellany(false) || at_ != text_.size()) {
            return std::nullopt;
        }
        list_.setRoot(*root);
        return std::move(list_);
    }

  private:
    bool startsWith(std::string_view prefix) const { return text_.substr(at_).starts_with(prefix); }

    void skipSpace() {
        while (at_ < text_.size() && isSpace(text_[at_])) {
            ++at_;
        }
    }

    // Moves past the next `end`; false when there is none.
    bool skipPast(std::string_view end) {
        const std::size_t found = text_.find(end, at_);
        if (found == std::string_view::npos) {
            return false;
        }
        at_ = found + end.size();
        return true;
    }

    // The XML declaration, if there is one; its encoding must be the one of the bytes.
    bool readDeclaration() {
        // The space after the name matters: "<?xml-stylesheet" is a processing instruction and is
        // left to skipMiscellany.
        if (!startsWith("<?xml") || at_ + 5 >= text_.size() || !isSpace(text_[at_ + 5])) {
            return true;
        }
        const std::size_t end = text_.find("?>", at_);
        if (end == std::string_view::npos) {
            return false;
        }
        std::string_view declaration = text_.substr(at_ + 5, end - at_ - 5);
        at_ = end + 2;
        const std::size_t name = declaration.find("encoding");
        if (name == std::string_view::npos) {
            // A declaration that names no encoding is accepted; the byte-order mark, or the lack
            // of one, has already decided.
            return true;
        }
        declaration.remove_prefix(name + 8);
        declaration = trimmed(declaration);
        if (declaration.empty() || declaration.front() != '=') {
            return false;
        }
        declaration = trimmed(declaration.substr(1));
        if (declaration.empty() || (declaration.front() != '"' && declaration.front() != '\'')) {
            return false;
        }
        // Looks for the same kind of quote that opened the value.
        const std::size_t close = declaration.find(declaration.front(), 1);
        if (close == std::string_view::npos) {
            return false;
        }
        const std::string_view encoding = declaration.substr(1, close - 1);
        // The whole name must match, so "UTF-16LE" is refused even for text in that byte order.
        return encoding_ == Encoding::UTF8 ? equalsIgnoringCase(encoding, "UTF-8")
                                           : equalsIgnoringCase(encoding, "UTF-16");
    }

    // White space, comments and processing instructions; before the root, also one document
    // type declaration without inner declarations.
    bool skipMiscellany(bool beforeRoot) {
        // True means that nothing more can be skipped here, also when nothing was; false means
        // that a construct was begun and not finished.
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) {
                // Steps over the opening first, so that its own dashes cannot count as part of the
                // end in "<!-->".
                at_ += 4;
                if (!skipPast("-->")) {
                    return false;
                }
            } else if (startsWith("<?")) {
                if (!skipPast("?>")) {
                    return false;
                }
            } else if (beforeRoot && startsWith("<!DOCTYPE")) {
                if (!skipDocumentType()) {
                    return false;
                }
                // A second document type is then no longer skipped, and readTag fails on it.
                beforeRoot = false;
            } else {
                return true;
            }
        }
    }

    // Within quotes, ">" and "[" are part of an identifier and do not end or refuse the
    // declaration, so the open quote is tracked.
    bool skipDocumentType() {
        char quote = 0;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (quote != 0) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                return false;  // inner declarations could define entities
            } else if (c == '>') {
                ++at_;
                return true;
            }
        }
        return false;
    }

    // The tag at the current place; none when there is no well-formed tag there.
    std::optional<Tag> readTag() {
        if (!startsWith("<")) {
            return std::nullopt;
        }
        ++at_;
        Tag tag;
        if (startsWith("/")) {
            tag.closing = true;
            ++at_;
        }
        const std::size_t nameStart = at_;
        while (at_ < text_.size() && isNameCharacter(text_[at_])) {
            ++at_;
        }
        tag.name = text_.substr(nameStart, at_ - nameStart);
        if (tag.name.empty()) {
            // Comments, CDATA sections and processing instructions end up here too, since "!" and
            // "?" are not name characters.
            return std::nullopt;
        }
        for (;;) {
            // Remembered to tell whether any white space was skipped. An attribute must have some
            // before it, so one that follows directly on a closing quote is refused.
            const std::size_t before = at_;
            skipSpace();
            if (startsWith(">")) {
                ++at_;
                return tag;
            }
            if (startsWith("/>") && !tag.closing) {
                at_ += 2;
                tag.selfClosing = true;
                return tag;
            }
            if (tag.closing || at_ == before || !skipAttribute()) {
                return std::nullopt;
            }
            tag.hasAttributes = true;
        }
    }

    // name = "value" or name = 'value'; the value is not needed.
    bool skipAttribute() {
        while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '=' &&
               text_[at_] != '>' && text_[at_] != '/') {
            ++at_;
        }
        skipSpace();
        if (!startsWith("=")) {
            return false;
        }
        ++at_;
        skipSpace();
        if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) {
            return false;
        }
        const std::size_t close = text_.find(text_[at_], at_ + 1);
        // XML does not allow a raw "<" in an attribute's value; this also catches many values
        // whose closing quote is missing.
        if (close == std::string_view::npos ||
            text_.substr(at_, close - at_).find('<') != std::string_view::npos) {
            return false;
        }
        at_ = close + 1;
        return true;
    }

    // The text of the element `name` up to its closing tag, with references replaced and
    // CDATA sections taken as they are.
    std::optional<std::string> readText(const Tag& tag, bool isString) {
        // The flag isString applies the ban on raw carriage returns to strings and keys; in other
        // elements they count as white space. One written as "&#13;" is let through, since
        // readReference appends it itself.
        std::string text;
        if (tag.selfClosing) {
            return text;
        }
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '&') {
                if (!readReference(text)) {
                    return std::nullopt;
                }
            } else if (c == '\r' && isString) {
                return std::nullopt;
            } else if (startsWith("<![CDATA[")) {
                // The search starts after the nine characters of the opening. The section's
                // content is appended untouched, so "&" and "<" in it have no meaning.
                const std::size_t end = text_.find("]]>", at_ + 9);
                if (end == std::string_view::npos) {
                    return std::nullopt;
                }
                const std::string_view section = text_.substr(at_ + 9, end - at_ - 9);
                if (isString && section.find('\r') != std::string_view::npos) {
                    return std::nullopt;
                }
                text.append(section);
                at_ = end + 3;
            } else if (c == '<') {
                // Any other tag, and any comment, fails here, so a value's text holds no nested
                // elements.
                std::optional<Tag> end = readTag();
                if (!end || !end->closing || end->name != tag.name) {
                    return std::nullopt;
                }
                return text;
            } else {
                // Copying byte by byte keeps longer UTF-8 sequences whole, because none of their
                // bytes equals a character tested above.
                text.push_back(c);
                ++at_;
            }
        }
        return std::nullopt;
    }

    // One of the five predefined entities or a character reference.
    bool readReference(std::string& text) {
        const std::size_t end = text_.find(';', at_);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view name = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, character] : kEntities) {
            if (name == entity) {
                text.push_back(character);
                return true;
            }
        }
        if (name.size() < 2 || name[0] != '#') {
            return false;
        }
        // The "x" must be lower case, as XML requires. "&#x41;" leaves the digits "41" in base 16,
        // the letter A.
        const bool hexadecimal = name[1] == 'x';
        const std::string_view digits = name.substr(hexadecimal ? 2 : 1);
        uint32_t codePoint = 0;
        auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                             codePoint, hexadecimal ? 16 : 10);
        if (digits.empty() || error != std::errc() || last != digits.data() + digits.size() ||
            codePoint == 0 || codePoint > 0x10FFFF || isSurrogate(codePoint)) {
            // Zero is refused as a raw NUL byte is, and surrogates and values above U+10FFFF have
            // no UTF-8 form that appendUTF8 could write.
            return false;
        }
        appendUTF8(text, codePoint);
        return true;
    }

    // The value that starts with `tag`, with everything it holds. Arrays and dictionaries are
    // kept on a stack of their own, so that no depth can exhaust the thread's stack.
    std::optional<Index> readValue(std::optional<Tag> tag) {
        // For "<dict><key>a</key><true/></dict>" the dictionary opens with start 0, the key waits
        // in it, and the value puts both into items. The closing tag turns those two into the
        // dictionary and shrinks items to 0 again.
        std::vector<OpenContainer> open;
        std::vector<Index> items;  // what the open containers hold, the innermost's last
        for (;;) {
            if (!tag || tag->hasAttributes) {
                return std::nullopt;
            }
            std::optional<Index> value;
            if (tag->closing) {
                // A dictionary cannot close while a key still waits for its value, and the tag
                // must name the innermost open container.
                if (open.empty() || open.back().key != kNoKey ||
                    tag->name != (open.back().dictionary ? "dict" : "array")) {
                    return std::nullopt;
                }
                // A view into items, so the list has to take its contents before items is shrunk
                // below.
                const std::span<const Index> held =
                    std::span<const Index>(items).subspan(open.back().start);
                value = open.back().dictionary ? list_.addDictionary(held) : list_.addArray(held);
                items.resize(open.back().start);
                open.pop_back();
            } else if (!open.empty() && open.back().dictionary && open.back().key == kNoKey) {
                std::optional<Index> key;
                if (tag->name != "key" || !(key = readString(*tag))) {
                    return std::nullopt;
                }
                // The key waits here and produces no value in this round; it moves to items
                // together with its value, which keeps pairs adjacent.
                open.back().key = *key;
            } else if ((tag->name == "dict" || tag->name == "array") && !tag->selfClosing) {
                // Self-closing containers do not come here: they hold nothing, so readScalar adds
                // them as finished values.
                open.push_back(OpenContainer{.start = static_cast<uint32_t>(items.size()),
                                             .dictionary = tag->name == "dict"});
            } else if (!(value = readScalar(*tag))) {
                return std::nullopt;
            }
            if (value) {
                // With nothing open, the value just finished is the root. A container that has
                // just closed is already off the stack at this point.
                if (open.empty()) {
                    return value;
                }
                OpenContainer& container = open.back();
                if (container.key != kNoKey) {
                    items.push_back(container.key);
                    container.key = kNoKey;
                }
                items.push_back(*value);
            }
            if (!skipMiscellany(false)) {
                return std::nullopt;
            }
            tag = readTag();
        }
    }

    // Serves both strings and keys, so the two follow the same rules for their text.
    std::optional<Index> readString(const Tag& tag) {
        std::optional<std::string> text = readText(tag, true);
        if (!text) {
            return std::nullopt;
        }
        // Well formed: the whole document was checked, and references add only code points.
        return list_.addStringBy(
            [&](std::u16string& texts) { return appendUTF16FromUTF8(texts, *text); });
    }

    // Reads a value that takes one element, up to and including its closing tag. Containers get
    // here just in their self-closing form, which is why the first two cases add empty ones.
    std::optional<Index> readScalar(const Tag& tag) {
        if (tag.name == "dict") {
            return list_.addDictionary({});
        }
        if (tag.name == "array") {
            return list_.addArray({});
        }
        if (tag.name == "string") {
            return readString(tag);
        }
        if (tag.name == "true" || tag.name == "false") {
            std::optional<std::string> text = readText(tag, false);
            // Accepts "<true/>" and "<true></true>", but not even white space between the tags.
            if (!text || !text->empty()) {
                return std::nullopt;
            }
            return list_.addBoolean(tag.name == "true");
        }
        std::optional<std::string> text = readText(tag, false);
        if (!text) {
            return std::nullopt;
        }
        if (tag.name == "integer") {
            auto integer = integerFromText(*text);
            return integer ? std::optional(list_.addInteger(integer->first, integer->second))
                           : std::nullopt;
        }
        if (tag.name == "real") {
            auto bits = realFromText(*text);
            return bits ? std::optional(list_.addReal(*bits, 8)) : std::nullopt;
        }
        if (tag.name == "date") {
            auto bits = dateFromText(*text);
            return bits ? std::optional(list_.addDate(*bits)) : std::nullopt;
        }
        if (tag.name == "data") {
            auto bytes = dataFromBase64(*text);
            return bytes ? std::optional(list_.addData(*bytes)) : std::nullopt;
        }
        // Unknown elements end here, and so does a "key" where a value is expected.
        return std::nullopt;
    }

    // A view: the text must outlive the reader and the tags taken from it.
    std::string_view text_;
    Encoding encoding_;
    // Stays at or below the text's size, which startsWith relies on, as substr throws beyond that.
    std::size_t at_ = 0;
    PropertyList list_;
};

}  // namespace

std::optional<PropertyList> readXMLPropertyList(std::string_view bytes) {
    Encoding encoding = Encoding::UTF8;
    // Declared outside the branch because text may become a view of it and must remain valid until
    // the reader is done.
    std::string decoded;
    std::string_view text = bytes;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        // The mark FE FF has the high byte first, so its first byte alone gives the byte order.
        std::optional<std::string> utf8 = utf8FromUTF16Bytes(bytes.substr(2), bytes[0] == '\xFE');
        if (!utf8) {
            return std::nullopt;
        }
        decoded = std::move(*utf8);
        text = decoded;
        encoding = Encoding::UTF16;
    }
    // Tests the text after conversion, which can be longer than the input: a UTF-16 unit of two
    // bytes may need three in UTF-8. The size limit also keeps the 32-bit positions of the
    // containers in range.
    if (text.size() > PropertyList::kLargestPool || text.find('\0') != std::string_view::npos ||
        !isWellFormedUTF8(text)) {
        return std::nullopt;
    }
    return XMLReader(text, encoding).read();
}

}  // namespace kelvane::inline platform
