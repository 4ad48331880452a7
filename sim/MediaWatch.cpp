/*
 * Keeps one inotify watch per folder and answers, without blocking, whether events have queued up.
 * watch() brings the set of watches in line with the folders given and clears blind_ unless one
 * cannot be watched; changed() drains the queue and sets blind_ when events or a watch are lost.
 * While blind_ is set, each look reports a change, so that none is missed.
 */
#include "sim/MediaWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <set>

namespace kelvane {

namespace {

constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                             IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                             IN_ONLYDIR;

}  // namespace

MediaWatch::MediaWatch() : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

MediaWatch::~MediaWatch() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

void MediaWatch::watch(const std::vector<std::string>& folders) {
    if (descriptor_ < 0) {
        return;
    }
    const std::set<std::string> wanted(folders.begin(), folders.end());
    for (auto it = watches_.begin(); it != watches_.end();) {
        if (!wanted.contains(it->first)) {
            ::inotify_rm_watch(descriptor_, it->second);
            it = watches_.erase(it);
        } else {
            ++it;
        }
    }
    blind_ = false;
    for (const std::string& folder : wanted) {
        // Adding a watch again for the same folder keeps one watch (a replaced folder gets a new
        // one).
        const int watch = ::inotify_add_watch(descriptor_, folder.c_str(), kEvents);
        if (watch < 0) {
            blind_ = true;
            continue;
        }
        watches_[folder] = watch;
    }
}

bool MediaWatch::changed() {
    if (descriptor_ < 0) {
        return true;
    }
    bool seen = blind_;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty queue ends the loop with an error instead of
        // a wait.
        if (count <= 0) {
            break;
        }
        seen = true;
        for (ssize_t at = 0; at < count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED)) {
                blind_ = true;
            }
            // Events vary in length: the name's len bytes follow the fixed header.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return seen;
}

}  // namespace kelvane
