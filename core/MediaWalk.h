#pragma once

// The way from the base path to each account's media folder, shared by the automatic purge, the
// manual purge and the size report. The walk lists the base path once, builds the whole account
// list, and for each account whose postbox and media folders exist and whose media folder can be
// listed hands the listing to the caller. Every failure affects only its own folder; only a base
// path that cannot be listed ends the walk.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSError.h"

// Name prefixes of cached cloud media, in the order they are tested.
inline constexpr std::array<std::string_view, 3> kPurgeablePrefixes = {
    "telegram-cloud-document",
    "telegram-cloud-document-size",
    "telegram-cloud-photo-size",
};

inline constexpr std::string_view kAccountFolderPrefix = "account-";

// Whether a media entry's name makes it a purgeable file (a case-sensitive prefix test).
bool isPurgeable(std::string_view name);

// What a walk does at each step; the default for each failure is to say nothing.
class MediaWalkVisitor {
  public:
    virtual ~MediaWalkVisitor() = default;

    virtual void baseListingFailed(const NSError& /*error*/) {}
    // The postbox or media folder of an account does not exist.
    virtual void folderNotFound(const std::string& /*path*/) {}
    virtual void mediaListingFailed(const NSError& /*error*/) {}
    // One account's media folder and the names in it. Gives false to end the walk here.
    virtual bool visitMediaFolder(const std::string& mediaFolder,
                                  const std::vector<std::string>& names) = 0;
};

void walkMedia(const std::string& basePath, MediaWalkVisitor& visitor);
