#pragma once

// The file manager over the real file system. Every call is virtual so that tests can put a
// decorator in place of the default manager.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"

// An item's attributes. The size is the item's own: a link is measured, never followed.
struct NSFileAttributes {
    std::optional<uint64_t> fileSize;  // NSFileSize
};

class NSFileManager {
  public:
    virtual ~NSFileManager() = default;

    // Only the tests' ScopedDefaultFileManager can make one, and so put a manager in force.
    class TestKey {
        friend class ScopedDefaultFileManager;
        TestKey() = default;
    };

    // The shared manager: the process's real one, made once, unless a test has put another in
    // its place.
    static std::shared_ptr<NSFileManager> defaultManager();
    // Puts `manager` in place of the shared one (nullptr: the real one again) and gives the one
    // it replaces (nullptr for the real one); callers that already hold the old one keep it.
    static std::shared_ptr<NSFileManager> exchangeDefaultManager(
        TestKey, std::shared_ptr<NSFileManager> manager);

    // True when any item exists at the path. Links are followed, so a dangling link is absent.
    virtual bool fileExistsAtPath(const std::string& path);

    // The names of a folder's direct entries, hidden ones included, without "." and "..",
    // in the order the file system gives them.
    [[nodiscard]] virtual std::expected<std::vector<std::string>, NSError>
    contentsOfDirectoryAtPath(const std::string& path);

    [[nodiscard]] virtual std::expected<NSFileAttributes, NSError> attributesOfItemAtPath(
        const std::string& path);

    // Removes the item, a folder with its contents. A link is removed, never followed, also
    // inside a folder being removed. Works without recursion, so any depth is removed.
    [[nodiscard]] virtual std::expected<void, NSError> removeItemAtPath(const std::string& path);

    // The container folder of an application group of the host process, or none.
    virtual std::optional<NSURL> containerURLForSecurityApplicationGroupIdentifier(
        const std::string& groupIdentifier);

    [[nodiscard]] virtual std::expected<void, NSError> createDirectoryAtPath(
        const std::string& path, bool withIntermediateDirectories);

    // Creates an empty file. An item that already exists is left as it is and gives false.
    [[nodiscard]] virtual bool createFileAtPath(const std::string& path);
};
