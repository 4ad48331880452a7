#pragma once

// The name of one entry of a folder, as the file manager's folder-relative calls take it: a view
// of characters that a NUL follows, so that it goes to the system as it is, without a copy. A
// listing hands its names out this way, straight from the kernel's buffer.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

class EntryName {
  public:
    EntryName(const char* name) : data_(name), size_(std::strlen(name)) {}
    EntryName(const std::string& name) : data_(name.c_str()), size_(name.size()) {}
    // `name[size]` must be a NUL.
    EntryName(const char* name, std::size_t size) : data_(name), size_(size) {}

    const char* c_str() const { return data_; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }

  private:
    const char* data_;
    std::size_t size_;
};
