/*
 * Runs a function on a detached pthread. The body lives on the heap, owned by the starter until
 * pthread_create succeeds and by runBody afterwards, which frees it once it has run.
 */
#include "platform/dispatch/DetachedThread.h"

#include <pthread.h>

#include <memory>

namespace kelvane::inline platform {

namespace {

void* runBody(void* argument) {
    const std::unique_ptr<std::function<void()>> body(
        static_cast<std::function<void()>*>(argument));
    (*body)();
    return nullptr;
}

}  // namespace

bool startDetachedThread(std::function<void()> body) {
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        return false;
    }
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_t thread;
    const int error = ::pthread_create(&thread, &attributes, runBody, owned.get());
    ::pthread_attr_destroy(&attributes);
    // After a failure `owned` frees the body; after a success the new thread may already have
    // freed it.
    if (error != 0) {
        return false;
    }
    // The thread owns the body now.
    (void)owned.release();
    return true;
}

}  // namespace kelvane::inline platform
