// The reference model of the walks in a process of its own, so that it runs as the host's user:
//   walk_model [user:UID] automatic|manual|size HOME
// runs the walk on the tree in HOME, removing what it removes, and writes its prediction on
// standard output (tests/reliability/Prediction.h). Exit status 0, 2 for bad arguments, 4 when
// it cannot become the user.

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/reliability/WalkModel.h"

using namespace kelvane;

int main(int argc, char** argv) {
    int next = 1;
    if (next < argc && std::strncmp(argv[next], "user:", 5) == 0) {
        const auto user = static_cast<uid_t>(std::stoul(argv[next] + 5));
        const auto group = static_cast<gid_t>(user);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
            ::setresuid(user, user, user) != 0) {
            std::perror("cannot become the host's user");
            return 4;
        }
        ++next;
    }
    if (argc - next != 2) {
        std::fprintf(stderr, "usage: %s [user:UID] automatic|manual|size HOME\n", argv[0]);
        return 2;
    }
    const std::string operation = argv[next];
    WalkOperation walk;
    if (operation == "automatic") {
        walk = WalkOperation::AutomaticPurge;
    } else if (operation == "manual") {
        walk = WalkOperation::ManualPurge;
    } else if (operation == "size") {
        walk = WalkOperation::SizeReport;
    } else {
        std::fprintf(stderr, "unknown walk %s\n", argv[next]);
        return 2;
    }
    const std::string text = toText(runWalkModel(walk, argv[next + 1]));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
