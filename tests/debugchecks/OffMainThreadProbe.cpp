// A host's use of the toolkit off the main thread, in a program that, like a host, never arms the
// debug checks: a child process makes a label on a thread of its own.
//   off_main_thread_probe stops     the child must be stopped by the check
//   off_main_thread_probe goes-on   the child must end normally
// Exit status 0 when the child did as expected, 1 when not, 2 for a bad argument.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <thread>

#include "platform/uikit/UILabel.h"

using kelvane::UILabel;

int main(int argc, char** argv) {
    const std::string_view expected = argc == 2 ? argv[1] : "";
    if (expected != "stops" && expected != "goes-on") {
        std::fprintf(stderr, "usage: %s stops|goes-on\n", argv[0]);
        return 2;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        std::thread([] { (void)UILabel::make(); }).join();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        std::perror("the child");
        return 1;
    }
    const bool stopped = WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
    const bool wentOn = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (expected == "stops" ? !stopped : !wentOn) {
        std::fprintf(stderr, "expected the child to %s; its wait status was %d\n",
                     expected == "stops" ? "be stopped by the check" : "end normally", status);
        return 1;
    }
    std::printf("a label made off the main thread %s, as expected\n",
                stopped ? "stopped the process" : "let the process go on");
    return 0;
}
