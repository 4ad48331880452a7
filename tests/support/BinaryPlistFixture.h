#pragma once

// Hand-made files of the binary property-list format, built object by object from their encoded
// bytes, so that tests can make exactly the file they need (deep, shared, odd or broken) without
// the writer they test.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class BinaryPlistFixture {
  public:
    // References of `referenceSize` bytes: 1 for up to 256 objects, 4 for deep files.
    explicit BinaryPlistFixture(std::size_t referenceSize = 1) : referenceSize_(referenceSize) {}

    // Adds an encoded object; gives its number.
    uint64_t add(std::string encoded);

    // A reference to an object, as containers hold them.
    std::string reference(uint64_t object) const;

    // A marker of `type` (0x4 data, 0x5 ASCII, 0x6 UTF-16, 0xA array, 0xD dictionary) with
    // its count.
    static std::string marker(unsigned type, uint64_t count);
    static std::string ascii(std::string_view text);
    static std::string utf16(std::u16string_view text);
    static std::string integer(int64_t value);  // 8 bytes, signed
    static std::string real(double value);
    static std::string date(double secondsSince2001);
    static std::string data(std::string_view bytes);
    std::string array(const std::vector<uint64_t>& items) const;
    // `pairs`: key, value, key, value...
    std::string dictionary(const std::vector<uint64_t>& pairs) const;

    // The whole file: header, objects, offset table and trailer.
    std::string bytes(uint64_t root = 0) const;

  private:
    std::size_t referenceSize_;
    std::vector<std::string> objects_;
};

}  // namespace kelvane
