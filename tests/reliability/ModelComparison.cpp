#include "tests/reliability/ModelComparison.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "core/CacheOperations.h"
#include "platform/foundation/NSString.h"
#include "tests/reliability/TreeWalker.h"
#include "tests/support/FileTree.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

using hostiletree::Tree;
using Snapshot = std::map<std::string, std::string>;

namespace {

// The library's own file, which the walks' snapshots leave out, and its folder.
const std::string kLogFile = "Documents/zemryLogs.txt";
const std::string kLogFolder = "Documents";

// Past this much processor time, or this many looks out of ten that find a thread running, in the
// half second after the walk has ended, a thread of the host is still busy.
constexpr double kIdleMilliseconds = 250;
constexpr int kIdleRunningLooks = 5;

// How many lines of one kind a report shows.
constexpr std::size_t kShownLines = 12;

// The message with its line breaks escaped, as a log that keeps one message to a line writes
// it: a backslash and "n", "r", "v", "f", "u0085", "u2028" or "u2029"; a backslash doubled.
std::string withLineBreaksEscaped(const std::string& message) {
    static const std::pair<std::string_view, std::string_view> kEscapes[] = {
        {"\n", "\\n"},  {"\r", "\\r"},         {"\v", "\\v"},         {"\f", "\\f"},
        {"\\", "\\\\"}, {"\u0085", "\\u0085"}, {"\u2028", "\\u2028"}, {"\u2029", "\\u2029"}};
    std::string escaped;
    for (std::size_t at = 0; at < message.size();) {
        const std::string_view rest = std::string_view(message).substr(at);
        auto escape =
            std::find_if(std::begin(kEscapes), std::end(kEscapes),
                         [rest](const auto& pair) { return rest.starts_with(pair.first); });
        if (escape == std::end(kEscapes)) {
            escaped += message[at++];
        } else {
            escaped += escape->second;
            at += escape->first.size();
        }
    }
    return escaped;
}

// The message as the log writes it: bytes that are not UTF-8 become U+FFFD, and its line breaks
// are escaped, so that one message is one line.
std::string loggedForm(const std::string& message) {
    return withLineBreaksEscaped(replacingInvalidUTF8(message));
}

bool startsWithTimestamp(const std::string& line) {
    static constexpr char kPattern[] = "dddd-dd-dd dd:dd:dd - ";
    if (line.size() < sizeof kPattern - 1) {
        return false;
    }
    for (std::size_t i = 0; i < sizeof kPattern - 1; ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : line[i] != kPattern[i]) {
            return false;
        }
    }
    return true;
}

// The messages of a log file, oldest first. Each line is "yyyy-MM-dd HH:mm:ss - " and the
// message; a line without a timestamp (a line break that was not escaped) is a message of its
// own, which no prediction matches.
std::vector<std::string> loggedMessages(const std::string& text) {
    std::vector<std::string> messages;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        messages.push_back(startsWithTimestamp(line) ? line.substr(22) : line);
        start = end + 1;
    }
    return messages;
}

bool matches(const PredictedLine& expected, const std::string& logged) {
    const std::string text = loggedForm(expected.text);
    if (!expected.failure) {
        return logged == text;
    }
    if (!logged.starts_with(text) || logged.size() == text.size()) {
        return false;
    }
    const std::string description = logged.substr(text.size());
    return expected.errors.empty() ||
           std::any_of(expected.errors.begin(), expected.errors.end(), [&](int error) {
               return description.find(std::strerror(error)) != std::string::npos;
           });
}

std::string shown(const PredictedLine& line) {
    std::string text = hostiletree::printable(line.text);
    if (line.failure) {
        text += "<a description naming ";
        if (line.errors.empty()) {
            text += "anything";
        }
        for (std::size_t i = 0; i < line.errors.size(); ++i) {
            text += (i == 0 ? "" : " or ") + std::string(std::strerror(line.errors[i]));
        }
        text += ">";
    }
    return text;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return;
    }
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The two homes of a comparison, side by side under one folder so that their paths, and so the
// paths and link targets in them, have the same length.
class Workspace {
  public:
    Workspace() : folder_("kelvane-model") {
        // The host's user, when it is not root, must reach its home.
        ::chmod(folder_.path().c_str(), 0711);
        for (const std::string& home : {library(), model()}) {
            filetree::makeFolder(home);
        }
    }
    ~Workspace() {
        treewalker::removeTree(library());
        treewalker::removeTree(model());
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    std::string library() const { return folder_ / "l"; }
    std::string model() const { return folder_ / "m"; }

  private:
    TemporaryFolder folder_;
};

struct HostRun {
    SubprocessResult result;
    std::string log;
};

std::vector<std::string> asUser(const Tree& tree, const ModelSetup& setup,
                                std::vector<std::string> command) {
    if (tree.unprivilegedHost) {
        command.insert(command.begin() + 1, "user:" + std::to_string(setup.owners.host));
    }
    return command;
}

HostRun runLibrary(const Tree& tree, WalkOperation operation, const ModelSetup& setup,
                   const std::string& home) {
    std::vector<std::string> command{setup.walkHost};
    auto bound = setup.walkBound;
    switch (operation) {
        case WalkOperation::AutomaticPurge:
            if (setup.automaticPurgeAtOnce) {
                command.insert(command.end(), {"automatic-now", std::to_string(bound.count())});
                break;
            }
            bound += std::chrono::seconds(2);
            command.insert(command.end(),
                           {"automatic", setup.tweak, std::to_string(bound.count())});
            break;
        case WalkOperation::ManualPurge:
            command.push_back("manual");
            break;
        case WalkOperation::SizeReport:
            command.push_back("size");
            break;
    }
    HostRun run;
    // Half a second of watching the host follows the walk; the automatic purge's host keeps its
    // own bound, and this one only catches a host that never gets there.
    const auto extra = operation == WalkOperation::AutomaticPurge ? std::chrono::seconds(3)
                                                                  : std::chrono::seconds(1);
    run.result = runSubprocess(asUser(tree, setup, command), {"HOME=" + home}, bound + extra);
    if (filetree::exists(home + "/" + kLogFile)) {
        run.log = filetree::readText(home + "/" + kLogFile);
    }
    return run;
}

class Comparison {
  public:
    Comparison(const Tree& tree, WalkOperation operation, const ModelSetup& setup)
        : tree_(tree), operation_(operation), setup_(setup) {}

    std::vector<Difference> run() {
        const Workspace workspace;
        libraryHome_ = workspace.library();
        modelHome_ = workspace.model();
        for (const std::string& home : {libraryHome_, modelHome_}) {
            if (std::string problems = hostiletree::build(tree_, home, setup_.owners);
                !problems.empty()) {
                add(Difference::Kind::Setup, "the tree cannot be built:\n" + problems);
                return differences_;
            }
        }
        const Snapshot before = treewalker::snapshot(libraryHome_, {kLogFile});
        const HostRun library = runLibrary(tree_, operation_, setup_, libraryHome_);
        const SubprocessResult model =
            runSubprocess(asUser(tree_, setup_,
                                 {setup_.walkModel,
                                  operation_ == WalkOperation::AutomaticPurge ? "automatic"
                                  : operation_ == WalkOperation::ManualPurge  ? "manual"
                                                                              : "size",
                                  modelHome_}),
                          {}, std::chrono::seconds(120));
        std::optional<Prediction> prediction = predictionFromText(model.output);
        if (model.exitCode != 0 || !prediction) {
            add(Difference::Kind::Setup, "the model failed (exit status " +
                                             std::to_string(model.exitCode) + "): " + model.errors);
            return differences_;
        }
        inLibraryHome(*prediction);
        if (!checkTheHostEnded(library.result)) {
            return differences_;
        }
        compareLogs(library.log, prediction->lines);
        compareSizes(library.result.output, *prediction);
        compareLeftEntries(before);
        checkSentinels();
        return differences_;
    }

  private:
    void add(Difference::Kind kind, std::string detail, std::string signature = {}) {
        replaceAll(signature, libraryHome_, "~");
        differences_.push_back({kind, std::move(detail), std::move(signature)});
    }

    // The model's paths name its own copy: they are compared as paths of the library's.
    void inLibraryHome(Prediction& prediction) {
        for (PredictedLine& line : prediction.lines) {
            replaceAll(line.text, modelHome_, libraryHome_);
        }
        for (const std::string& path : prediction.failedRemovals) {
            failedRemovals_.push_back(whereItLies(path));
        }
    }

    // The path, relative to the model's home, of the entry a failed removal left: the path the
    // walk reached it by may lead through a link (a linked account or media folder), and the
    // snapshots name entries where they lie.
    std::string whereItLies(const std::string& path) const {
        const std::size_t slash = path.rfind('/');
        char* folder = ::realpath(path.substr(0, slash).c_str(), nullptr);
        char* home = ::realpath(modelHome_.c_str(), nullptr);
        std::string lies = path.substr(modelHome_.size() + 1);
        if (folder != nullptr && home != nullptr &&
            std::string(folder).starts_with(std::string(home) + "/")) {
            lies = std::string(folder + std::strlen(home) + 1) + path.substr(slash);
        }
        std::free(folder);
        std::free(home);
        return lies;
    }

    bool checkTheHostEnded(const SubprocessResult& result) {
        if (result.timedOut || result.exitCode != 0) {
            add(Difference::Kind::HostDidNotEnd,
                std::string(nameOf(operation_)) +
                    (result.timedOut
                         ? " did not end: the host was stopped"
                         : " ended the host with status " + std::to_string(result.exitCode)) +
                    (result.errors.empty() ? "" : ":\n" + result.errors));
            return false;
        }
        std::istringstream output(result.output);
        for (std::string line; std::getline(output, line);) {
            double milliseconds = 0;
            int running = 0;
            if (std::sscanf(line.c_str(), "idle %lf %d", &milliseconds, &running) == 2 &&
                (milliseconds > kIdleMilliseconds || running >= kIdleRunningLooks)) {
                add(Difference::Kind::HostBusy,
                    "the host is busy after " + std::string(nameOf(operation_)) + " ended: " +
                        std::to_string(milliseconds) + " ms of processor time in 500 ms, a " +
                        "thread running in " + std::to_string(running) + " of 10 looks");
            }
        }
        return true;
    }

    void compareLogs(const std::string& log, const std::vector<PredictedLine>& expected) {
        const std::vector<std::string> logged = loggedMessages(log);
        std::string mismatches;
        std::string first;
        std::size_t count = 0;
        for (std::size_t i = 0; i < std::max(logged.size(), expected.size()); ++i) {
            const bool same =
                i < logged.size() && i < expected.size() && matches(expected[i], logged[i]);
            if (same) {
                continue;
            }
            const std::string pair =
                "model: " + (i < expected.size() ? shown(expected[i]) : "(none)") +
                "\n          library: " +
                (i < logged.size() ? hostiletree::printable(logged[i]) : "(none)") + "\n";
            if (count++ == 0) {
                first = pair;
            }
            if (count <= kShownLines) {
                mismatches += "  line " + std::to_string(i + 1) + ": " + pair;
            }
        }
        if (count > 0) {
            add(Difference::Kind::LogLines,
                std::to_string(count) + " of " + std::to_string(expected.size()) +
                    " predicted log lines differ (" + std::to_string(logged.size()) +
                    " logged):\n" + mismatches,
                first);
        }
    }

    void compareSizes(const std::string& output, const Prediction& prediction) {
        if (operation_ != WalkOperation::SizeReport) {
            return;
        }
        std::string reported = "(none)";
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("size ")) {
                reported = fromHex(line.substr(5)).value_or("(not hexadecimal)");
            }
        }
        const std::string expected =
            prediction.fixedSize ? *prediction.fixedSize
                                 : CacheOperations().formatSize(
                                       static_cast<int64_t>(prediction.mediaTotal.value_or(0)));
        if (reported != expected) {
            add(Difference::Kind::SizeString,
                "the size report gives \"" + reported + "\", the model \"" + expected + "\"" +
                    (prediction.mediaTotal
                         ? " (" + std::to_string(*prediction.mediaTotal) + " bytes)"
                         : ""));
        }
    }

    // Within a purgeable entry whose removal fails, the library may stop at the first item that
    // cannot go: what it keeps there must be as it was.
    bool mayStay(const std::string& path) const {
        return std::any_of(failedRemovals_.begin(), failedRemovals_.end(),
                           [&path](const std::string& failed) {
                               return path.size() > failed.size() && path.starts_with(failed) &&
                                      path[failed.size()] == '/';
                           });
    }

    void compareLeftEntries(const Snapshot& before) {
        const Snapshot library = treewalker::snapshot(libraryHome_, {kLogFile});
        const Snapshot model = treewalker::snapshot(modelHome_, {kLogFile});
        std::vector<std::string> lines;
        for (const auto& [path, kind] : model) {
            auto found = library.find(path);
            if (found == library.end()) {
                lines.push_back("removed by the library, kept by the model: " +
                                hostiletree::printable(path) + " (" + kind + ")");
            } else if (found->second != kind) {
                lines.push_back("changed: " + hostiletree::printable(path) + ": library " +
                                found->second + ", model " + kind);
            }
        }
        for (const auto& [path, kind] : library) {
            if (model.contains(path)) {
                continue;
            }
            auto was = before.find(path);
            if (mayStay(path) && was != before.end() && was->second == kind) {
                continue;
            }
            lines.push_back("kept by the library, removed by the model: " +
                            hostiletree::printable(path) + " (" + kind + ")");
        }
        if (lines.empty()) {
            return;
        }
        std::string detail = std::to_string(lines.size()) + " entries differ afterwards:\n";
        for (std::size_t i = 0; i < std::min(lines.size(), kShownLines); ++i) {
            detail += "  " + lines[i] + "\n";
        }
        add(Difference::Kind::LeftEntries, detail, lines.front());
    }

    void checkSentinels() {
        for (const hostiletree::Entry& entry : tree_.entries) {
            if (!entry.sentinel) {
                continue;
            }
            const std::string path = libraryHome_ + "/" + entry.path;
            struct stat status;
            const uid_t owner = entry.ownedByOtherUser ? setup_.owners.other : setup_.owners.host;
            if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
                (status.st_mode & 07777) != entry.mode.value_or(0644) || status.st_uid != owner ||
                filetree::readText(path) != entry.text) {
                add(Difference::Kind::Sentinels,
                    "the sentinel " + hostiletree::printable(entry.path) +
                        " lost bytes, its mode or its owner",
                    entry.path);
            }
        }
    }

    const Tree& tree_;
    WalkOperation operation_;
    const ModelSetup& setup_;
    std::string libraryHome_;
    std::string modelHome_;
    std::vector<std::string> failedRemovals_;
    std::vector<Difference> differences_;
};

bool shows(const std::vector<Difference>& differences, const Difference& wanted) {
    return std::any_of(differences.begin(), differences.end(), [&wanted](const Difference& found) {
        return found.kind == wanted.kind && found.signature == wanted.signature;
    });
}

// What a shrinking step may take away: each entry with what it holds, and halves, quarters and
// so on of the entries of each folder, so that a folder of thousands does not take thousands of
// steps. The largest first.
std::vector<std::vector<std::size_t>> removalsLargestFirst(const Tree& tree) {
    std::map<std::string, std::vector<std::size_t>> children;
    for (std::size_t index = 0; index < tree.entries.size(); ++index) {
        const std::string& path = tree.entries[index].path;
        const std::size_t slash = path.rfind('/');
        children[slash == std::string::npos ? "" : path.substr(0, slash)].push_back(index);
    }
    std::vector<std::vector<std::size_t>> removals;
    for (std::size_t index = 0; index < tree.entries.size(); ++index) {
        // The log's folder stays: without it the library's lines go nowhere.
        if (tree.entries[index].path != kLogFolder) {
            removals.push_back({index});
        }
    }
    children.erase("");  // the home folder's own entries go one at a time, so the log's stays
    for (const auto& [folder, held] : children) {
        for (std::size_t chunk = held.size() / 2; chunk >= 2; chunk /= 2) {
            for (std::size_t start = 0; start < held.size(); start += chunk) {
                removals.emplace_back(held.begin() + static_cast<std::ptrdiff_t>(start),
                                      held.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(held.size(), start + chunk)));
            }
        }
    }
    std::vector<std::size_t> sizes(tree.entries.size());
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        sizes[index] = hostiletree::subtreeSize(tree, index);
    }
    auto total = [&sizes](const std::vector<std::size_t>& removal) {
        std::size_t sum = 0;
        for (std::size_t index : removal) {
            sum += sizes[index];
        }
        return sum;
    };
    std::stable_sort(removals.begin(), removals.end(),
                     [&total](const auto& a, const auto& b) { return total(a) > total(b); });
    return removals;
}

}  // namespace

const char* nameOf(WalkOperation operation) {
    switch (operation) {
        case WalkOperation::AutomaticPurge:
            return "the automatic purge";
        case WalkOperation::ManualPurge:
            return "the manual purge";
        case WalkOperation::SizeReport:
            return "the size report";
    }
    return "the walk";
}

const char* nameOf(Difference::Kind kind) {
    switch (kind) {
        case Difference::Kind::HostDidNotEnd:
            return "the walk did not end";
        case Difference::Kind::HostBusy:
            return "the host stays busy";
        case Difference::Kind::LeftEntries:
            return "what is left";
        case Difference::Kind::LogLines:
            return "the log lines";
        case Difference::Kind::SizeString:
            return "the size string";
        case Difference::Kind::Sentinels:
            return "the sentinels";
        case Difference::Kind::Setup:
            return "the set-up";
    }
    return "a difference";
}

std::vector<Difference> compareWithModel(const Tree& tree, WalkOperation operation,
                                         const ModelSetup& setup) {
    return Comparison(tree, operation, setup).run();
}

Tree shrink(const Tree& tree, WalkOperation operation, const ModelSetup& setup,
            const Difference& difference, std::chrono::seconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    ModelSetup atOnce = setup;
    atOnce.automaticPurgeAtOnce = true;
    Tree smallest = tree;
    for (bool shrunk = true; shrunk && std::chrono::steady_clock::now() < deadline;) {
        shrunk = false;
        for (const std::vector<std::size_t>& removal : removalsLargestFirst(smallest)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                break;
            }
            Tree candidate = hostiletree::without(smallest, removal);
            if (shows(compareWithModel(candidate, operation, atOnce), difference)) {
                smallest = std::move(candidate);
                shrunk = true;
                break;
            }
        }
    }
    return smallest;
}

std::string describe(const std::vector<Difference>& differences) {
    std::string text;
    for (const Difference& difference : differences) {
        text += std::string(nameOf(difference.kind)) + ": " + difference.detail;
        if (!text.ends_with("\n")) {
            text += "\n";
        }
    }
    return text;
}

}  // namespace kelvane
