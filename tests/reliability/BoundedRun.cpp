#include "tests/reliability/BoundedRun.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace kelvane {

void runBounded(const char* what, std::chrono::seconds deadline, std::function<void()> work,
                const std::function<void()>& beforeExit) {
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    std::thread([finished, work = std::move(work)] {
        work();
        finished->set_value();
    }).detach();
    if (done.wait_for(deadline) != std::future_status::ready) {
        std::fprintf(stderr, "%s did not finish within %lld s: it blocks\n", what,
                     static_cast<long long>(deadline.count()));
        std::fflush(stderr);
        if (beforeExit) {
            beforeExit();
        }
        std::_Exit(EXIT_FAILURE);
    }
}

}  // namespace kelvane
