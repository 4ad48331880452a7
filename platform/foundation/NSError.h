#pragma once

// An error object of a failed platform call. Its description is a readable sentence naming the
// item and the reason.

#include <string>
#include <string_view>

namespace kelvane::inline platform {

class NSError {
  public:
    NSError(int code, std::string description);

    // An error from a failed system call: "Could not <action> “<path>”: <reason>."
    static NSError posix(int errorNumber, std::string_view action, std::string_view path);

    int code() const { return code_; }
    const std::string& localizedDescription() const { return description_; }

  private:
    int code_;
    std::string description_;
};

}  // namespace kelvane::inline platform
