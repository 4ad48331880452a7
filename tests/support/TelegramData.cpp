#include "tests/support/TelegramData.h"

#include "tests/support/FileTree.h"

namespace kelvane {

TelegramData::TelegramData(std::string basePath) : basePath_(std::move(basePath)) {}

std::string TelegramData::accountFolder(const std::string& account) const {
    return basePath_ + "/" + account;
}

std::string TelegramData::mediaFolder(const std::string& account) const {
    return accountFolder(account) + "/postbox/media";
}

std::string TelegramData::addAccount(const std::string& account) const {
    filetree::makeFolder(mediaFolder(account));
    return mediaFolder(account);
}

std::string TelegramData::addMedia(const std::string& account, const std::string& name,
                                   uint64_t size) const {
    std::string path = mediaFolder(account) + "/" + name;
    filetree::makeFile(path, size);
    return path;
}

}  // namespace kelvane
