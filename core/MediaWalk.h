#pragma once

// The way from the base path to each account's media folder, shared by the automatic purge, the
// manual purge and the size report. The walk opens the base path once, lists it through that
// folder, builds the whole account list, and for each account opens the account folder, its
// postbox and its media folder, each relative to the folder above, after the existence test of
// each of the last two. It lists each media folder through its handle and hands the caller the
// names batch by batch, together with the handle to measure and remove them by. Links met when a
// folder is first reached are followed, as paths are; from then on nothing renamed or swapped
// above an opened folder changes what the walk works on. Every failure affects only its own
// folder; only a base path that cannot be listed ends the walk.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "appdata/DataFolderLayout.h"
#include "platform/foundation/EntryName.h"
#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/NSError.h"

namespace kelvane {

// What a walk does at each step; the default for each failure is to say nothing.
class MediaWalkVisitor {
  public:
    virtual ~MediaWalkVisitor() = default;

    virtual void baseListingFailed(const NSError& /*error*/) {}
    // The postbox or media folder of an account does not exist.
    virtual void folderNotFound(const std::string& /*path*/) {}
    // An account's media folder cannot be listed, also when a read fails after some batches of
    // its names were handed over: what they gave is dropped.
    virtual void mediaListingFailed(const NSError& /*error*/) {}
    // The listing of that media folder ends by an exception: whatever works on the folder's
    // handle must end before the handle goes.
    virtual void mediaListingInterrupted() noexcept {}
    // The next names of one account's media folder, in listing order. They stay valid only until
    // this returns.
    virtual void visitMediaEntries(const FolderHandle& media, std::span<const EntryName> names) = 0;
    // That media folder's listing is complete. Gives false to end the walk here.
    virtual bool mediaFolderListed(const FolderHandle& media) = 0;
};

void walkMedia(const std::string& basePath, MediaWalkVisitor& visitor);

}  // namespace kelvane
