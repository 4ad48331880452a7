#pragma once

// Builds a real telegram-data tree for tests: accounts with their postbox/media folders and
// sparse media files.

#include <cstdint>
#include <string>

namespace kelvane {

class TelegramData {
  public:
    explicit TelegramData(std::string basePath);

    const std::string& basePath() const { return basePath_; }
    std::string accountFolder(const std::string& account) const;
    std::string mediaFolder(const std::string& account) const;

    // Creates the account's media folder (and the base path) when missing; gives its path.
    std::string addAccount(const std::string& account) const;
    // Creates a sparse media file in the account's media folder; gives its path.
    std::string addMedia(const std::string& account, const std::string& name,
                         uint64_t size = 0) const;

  private:
    std::string basePath_;
};

}  // namespace kelvane
