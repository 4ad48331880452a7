#pragma once

// Tells whether anything in the app's media folders may have changed since the last look,
// through inotify: an entry added, removed, renamed, written or given new attributes in the data
// folder, an account's postbox or its media folder. Where inotify cannot watch (no instance, no
// watch left, or its queue overflowed), every look says that something may have changed.

#include <map>
#include <string>
#include <vector>

namespace kelvane {

class MediaWatch {
  public:
    MediaWatch();
    ~MediaWatch();
    MediaWatch(const MediaWatch&) = delete;
    MediaWatch& operator=(const MediaWatch&) = delete;

    // Watches these folders from now on, and no others.
    void watch(const std::vector<std::string>& folders);
    // Whether something may have changed since the last call. Reads what is queued; never waits.
    bool changed();

  private:
    int descriptor_ = -1;
    std::map<std::string, int> watches_;
    // A folder could not be watched, or events were lost.
    bool blind_ = true;
};

}  // namespace kelvane
