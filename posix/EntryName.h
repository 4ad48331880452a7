#pragma once

// The name of one entry of a folder, as the calls made relative to a folder take it: a view of
// characters that a NUL follows, so that it goes to the system as it is, without a copy. A
// listing hands its names out this way, straight from the buffer it read them into.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace kelvane {

// What a listing said the entry was when it was listed; it may have changed since, so it only
// saves a call that would fail, and never stands in for a check.
enum class ListedKind : unsigned char { Unknown, Folder, Other };

class EntryName {
  public:
    EntryName(const char* name) : data_(name), size_(std::strlen(name)) {}
    EntryName(const std::string& name) : data_(name.c_str()), size_(name.size()) {}
    // `name[size]` must be a NUL.
    EntryName(const char* name, std::size_t size, ListedKind kind = ListedKind::Unknown)
        : data_(name), size_(size), kind_(kind) {}

    const char* c_str() const { return data_; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }
    ListedKind listedKind() const { return kind_; }

  private:
    const char* data_;
    std::size_t size_;
    ListedKind kind_ = ListedKind::Unknown;
};

}  // namespace kelvane
