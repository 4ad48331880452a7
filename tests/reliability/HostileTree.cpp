#include "tests/reliability/HostileTree.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "tests/reliability/TreeWalker.h"

namespace kelvane {

namespace hostiletree {
namespace {

// splitmix64: the same trees from the same seed with any standard library.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t count) { return count == 0 ? 0 : next() % count; }
    bool percent(unsigned chance) { return below(100) < chance; }
    template <typename T>
    T pick(std::initializer_list<T> choices) {
        return *(choices.begin() + below(choices.size()));
    }

  private:
    uint64_t state_;
};

constexpr const char* kPurgeablePrefixes[] = {
    "telegram-cloud-document", "telegram-cloud-document-size", "telegram-cloud-photo-size"};
// Names like purgeable ones that are not: another letter case, a prefix cut short or further in.
constexpr const char* kLookalikes[] = {"Telegram-cloud-document",
                                       "telegram-cloud-docu",
                                       "telegram-cloud-photo-siz",
                                       "xtelegram-cloud-document",
                                       ".telegram-cloud-photo-size",
                                       "kept",
                                       "local-video.mp4",
                                       "cache"};
// Ends of names that file tools trip over: line breaks, bytes that are not UTF-8, a sequence cut
// short, printf conversions, spaces, control characters, Unicode line ends, a backslash before
// a letter that would read as an escape.
constexpr const char* kOddEndings[] = {"\n",
                                       "-line\nfeed",
                                       "-carriage\rreturn",
                                       "-\xff\xfe",
                                       "-cut-\xe2\x82",
                                       "-%s%n%@%99d",
                                       " spaced ",
                                       "-\x01\x1b[31m",
                                       "-\xe2\x80\xa8sep",
                                       "-\x0b\x0c-\xc2\x85nel",
                                       "-back\\n-slash"};

constexpr mode_t kFolderModes[] = {0555, 0444, 0000, 0111, 0333, 0700, 0311, 01777};
constexpr mode_t kFileModes[] = {0000, 0444, 0200, 0600, 0755};

// Link targets stay far below the longest path the system takes.
constexpr std::size_t kLongestTarget = 1024;

// The longest name a socket may have here: it is bound as "/proc/self/fd/N/name".
constexpr std::size_t kLongestSocketName = 80;

class Generator {
  public:
    Generator(uint64_t seed, Powers powers) : random_(seed), powers_(powers) { tree_.seed = seed; }

    Tree run() {
        tree_.unprivilegedHost = powers_.root && random_.percent(50);
        add("Documents", Kind::Folder);
        addSentinels();
        addDataFolder();
        return std::move(tree_);
    }

  private:
    Entry& add(const std::string& path, Kind kind) {
        Entry entry;
        entry.path = path;
        entry.kind = kind;
        tree_.entries.push_back(std::move(entry));
        if (kind == Kind::Folder) {
            folders_.push_back(path);
        }
        return tree_.entries.back();
    }

    // Permission bits, the immutable flag or another owner, now and then; the folders on the way
    // to the media, which decide what a walk can reach, get permission bits more often.
    void harden(Entry& entry, unsigned chance, unsigned modeChance = 0) {
        modeChance = std::max(chance, modeChance);
        if (entry.kind == Kind::Folder && random_.percent(modeChance)) {
            entry.mode = kFolderModes[random_.below(std::size(kFolderModes))];
        } else if (entry.kind == Kind::File && random_.percent(modeChance)) {
            entry.mode = kFileModes[random_.below(std::size(kFileModes))];
        }
        if (!powers_.root) {
            return;
        }
        if ((entry.kind == Kind::File || entry.kind == Kind::Folder) &&
            random_.percent(chance / 2)) {
            entry.immutable = true;
        }
        entry.ownedByOtherUser = random_.percent(chance);
    }

    std::string oddEnding() {
        if (random_.percent(80)) {
            return "";
        }
        if (random_.percent(10)) {
            return "-" + std::string(200, 'x');
        }
        return kOddEndings[random_.below(std::size(kOddEndings))];
    }

    // A media name, unique in its folder through `index`.
    std::string mediaName(std::size_t index, bool purgeable) {
        std::string name = purgeable
                               ? kPurgeablePrefixes[random_.below(std::size(kPurgeablePrefixes))]
                               : kLookalikes[random_.below(std::size(kLookalikes))];
        // A name equal to a prefix is purgeable too.
        if (index > 0 || random_.percent(70)) {
            name += "-" + std::to_string(index);
        }
        return name + oddEnding();
    }

    void addSentinels() {
        add("outside", Kind::Folder);
        const char* names[] = {"telegram-cloud-document-outside", "notes.txt",
                               "telegram-cloud-photo-size-1", "kept"};
        for (const char* name : names) {
            addSentinel("outside/" + std::string(name));
        }
        add("outside/telegram-cloud-document-folder", Kind::Folder);
        addSentinel("outside/telegram-cloud-document-folder/telegram-cloud-document-inner");
        addSentinel("Documents/telegram-cloud-document-beside-the-data");
    }

    void addSentinel(const std::string& path) {
        Entry& entry = add(path, Kind::File);
        entry.sentinel = true;
        for (std::size_t length = 1 + random_.below(64); length > 0; --length) {
            entry.text.push_back(static_cast<char>(random_.below(256)));
        }
        entry.mode = random_.pick<mode_t>({0644, 0600, 0640, 0444, 0755, 04755});
        entry.ownedByOtherUser = powers_.root && random_.percent(30);
        sentinels_.push_back(path);
    }

    void addDataFolder() {
        const std::string first = "Documents/telegram-data";
        const std::size_t place = random_.below(100);
        if (place < 64) {
            addBase(first);
        } else if (place < 72) {
            const std::string middle = random_.pick({"AppGroup", "appgroup", "appGroup"});
            add("Documents/" + middle, Kind::Folder);
            addBase("Documents/" + middle + "/telegram-data");
        } else if (place < 77) {
            // No data folder at all; maybe a folder where one of the others could be.
            if (random_.percent(50)) {
                add("Documents/AppGroup", Kind::Folder);
            }
        } else if (place < 81) {
            add(first, Kind::File).size = random_.below(1000);
        } else if (place < 87) {
            add("elsewhere", Kind::Folder);
            addBase("elsewhere/data");
            add(first, Kind::Link).target =
                random_.percent(50) ? "~/elsewhere/data" : "../elsewhere/data";
        } else if (place < 91) {
            add(first, Kind::Link).target = "~/missing-data";
            if (random_.percent(50)) {
                add("Documents/appgroup", Kind::Folder);
                addBase("Documents/appgroup/telegram-data");
            }
        } else if (place < 95) {
            add(first, Kind::Fifo);
        } else if (place < 97) {
            add(first, Kind::Socket);
        } else {
            add(first, Kind::Link).target = "telegram-data";  // a loop
        }
    }

    void addBase(const std::string& base) {
        Entry& folder = add(base, Kind::Folder);
        harden(folder, 6, 25);
        const std::size_t accounts = random_.percent(5) ? 0 : 1 + random_.below(5);
        for (std::size_t index = 0; index < accounts; ++index) {
            std::string name = index == 0 && random_.percent(5)
                                   ? "account-"
                                   : "account-" + std::to_string(index) + oddEnding();
            addAccount(base, name);
        }
        // Entries of the base path that are not accounts, with purgeable media below them.
        if (random_.percent(40)) {
            const std::string name =
                random_.pick({"Account-9", "account", "xaccount-1", ".account"});
            add(base + "/" + name, Kind::Folder);
            add(base + "/" + name + "/postbox", Kind::Folder);
            add(base + "/" + name + "/postbox/media", Kind::Folder);
            add(base + "/" + name + "/postbox/media/telegram-cloud-document-1", Kind::File).size =
                200'000'000;
        }
        if (random_.percent(30)) {
            add(base + "/accounts.db", Kind::File).size = 4096;
        }
    }

    void addAccount(const std::string& base, const std::string& name) {
        const std::string account = base + "/" + name;
        const std::size_t kind = random_.below(100);
        if (kind < 80) {
            harden(add(account, Kind::Folder), 6, 15);
            addPostbox(account);
        } else if (kind < 85) {
            add(account, Kind::File).size = random_.below(100);
        } else if (kind < 90) {
            const std::string elsewhere = "elsewhere/account-" + std::to_string(elsewhereCount_++);
            addElsewhere(elsewhere);
            addPostbox(elsewhere);
            add(account, Kind::Link).target = "~/" + elsewhere;
        } else if (kind < 93 && !accounts_.empty()) {
            add(account, Kind::Link).target = "~/" + accounts_[random_.below(accounts_.size())];
        } else if (kind < 96) {
            add(account, Kind::Link).target = "~/missing-account";
        } else {
            add(account, Kind::Link).target = name;  // a loop
        }
        accounts_.push_back(account);
    }

    void addElsewhere(const std::string& path) {
        if (std::find(folders_.begin(), folders_.end(), "elsewhere") == folders_.end()) {
            add("elsewhere", Kind::Folder);
        }
        add(path, Kind::Folder);
    }

    void addPostbox(const std::string& account) {
        const std::string postbox = account + "/postbox";
        const std::size_t kind = random_.below(100);
        if (kind < 78) {
            harden(add(postbox, Kind::Folder), 6, 15);
            addMedia(postbox);
        } else if (kind < 83) {
            return;
        } else if (kind < 87) {
            add(postbox, Kind::File);
        } else if (kind < 91) {
            const std::string elsewhere = "elsewhere/postbox-" + std::to_string(elsewhereCount_++);
            addElsewhere(elsewhere);
            addMedia(elsewhere);
            add(postbox, Kind::Link).target = "~/" + elsewhere;
        } else if (kind < 94) {
            add(postbox, Kind::Fifo);
        } else if (kind < 97) {
            add(postbox, Kind::Link).target = "~/missing-postbox";
        } else {
            add(postbox, Kind::Socket);
        }
    }

    void addMedia(const std::string& postbox) {
        const std::string media = postbox + "/media";
        const std::size_t kind = random_.below(100);
        if (kind < 76) {
            harden(add(media, Kind::Folder), 6, 20);
            addMediaEntries(media);
        } else if (kind < 80) {
            return;
        } else if (kind < 84) {
            add(media, Kind::File).size = 150'000'000;
        } else if (kind < 88) {
            const std::string elsewhere = "elsewhere/media-" + std::to_string(elsewhereCount_++);
            addElsewhere(elsewhere);
            addMediaEntries(elsewhere);
            add(media, Kind::Link).target = "~/" + elsewhere;
        } else if (kind < 90 && !mediaFolders_.empty()) {
            // Two accounts share one media folder: the second sees what the first left.
            add(media, Kind::Link).target =
                "~/" + mediaFolders_[random_.below(mediaFolders_.size())];
        } else if (kind < 93) {
            add(media, Kind::Fifo);
        } else if (kind < 96) {
            add(media, Kind::Socket);
        } else if (kind < 98) {
            add(media, Kind::Link).target = "~/missing-media";
        } else {
            add(media, Kind::Link).target = "media";  // a loop
        }
    }

    void addMediaEntries(const std::string& media) {
        mediaFolders_.push_back(media);
        // Over the default limit of 100 MiB now and then, whatever else the folder holds.
        if (random_.percent(45)) {
            add(media + "/ballast", Kind::File).size = 100'000'000 + random_.below(60'000'000);
        }
        // Enough purgeable names, now and then, that the removals are logged in chunks.
        const std::size_t count =
            random_.percent(4) ? 2100 + random_.below(600) : random_.below(26);
        for (std::size_t index = 0; index < count; ++index) {
            const bool purgeable = count > 100 || random_.percent(55);
            addMediaEntry(media + "/" + mediaName(index, purgeable), count > 100);
        }
    }

    void addMediaEntry(const std::string& path, bool plain) {
        const std::size_t kind = plain ? 0 : random_.below(100);
        if (kind < 55) {
            Entry& file = add(path, Kind::File);
            file.size =
                random_.percent(75) ? random_.below(5000) : 5'000'000 + random_.below(55'000'000);
            harden(file, plain ? 1 : 8);
        } else if (kind < 70) {
            harden(add(path, Kind::Folder), 8);
            addFolderContents(path, 1 + static_cast<int>(random_.below(3)));
        } else if (kind < 80) {
            add(path, Kind::Link).target = linkTarget(path);
        } else if (kind < 85) {
            add(path, Kind::Fifo);
        } else if (kind < 90) {
            addSocket(path);
        } else if (kind < 95) {
            addDeepFolder(path);
        } else {
            addWideFolder(path);
        }
    }

    void addSocket(const std::string& path) {
        const std::string name = path.substr(path.rfind('/') + 1);
        add(name.size() <= kLongestSocketName ? path
                                              : path.substr(0, path.size() - name.size()) +
                                                    "socket-" + std::to_string(socketCount_++),
            Kind::Socket);
    }

    // Links to what lies outside the data folder, to other folders of the tree, to nothing, and
    // to themselves.
    std::string linkTarget(const std::string& path) {
        const std::size_t kind = random_.below(100);
        const std::string name = path.substr(path.rfind('/') + 1);
        if (kind < 30) {
            return "~/" + sentinels_[random_.below(sentinels_.size())];
        }
        if (kind < 45) {
            // The same, relative to the link's folder.
            std::string up;
            for (char c : path.substr(0, path.rfind('/') + 1)) {
                if (c == '/') {
                    up += "../";
                }
            }
            return up + "outside";
        }
        if (kind < 60) {
            return "~/outside/telegram-cloud-document-folder";
        }
        if (kind < 75) {
            // A folder of the tree, but none so deep that its path cannot be a link's target.
            const std::string& folder = folders_[random_.below(folders_.size())];
            return folder.size() < kLongestTarget ? "~/" + folder : "~/outside";
        }
        if (kind < 90) {
            return "~/missing";
        }
        return name;
    }

    void addFolderContents(const std::string& folder, int depth) {
        const std::size_t count = random_.below(7);
        for (std::size_t index = 0; index < count; ++index) {
            const std::string path =
                folder + "/" + random_.pick({"a", "telegram-cloud-document", "inner", ".hidden"}) +
                std::to_string(index) + oddEnding();
            const std::size_t kind = random_.below(100);
            if (kind < 50) {
                Entry& file = add(path, Kind::File);
                file.size = random_.below(3000);
                harden(file, 10);
            } else if (kind < 72 && depth > 0) {
                harden(add(path, Kind::Folder), 10);
                addFolderContents(path, depth - 1);
            } else if (kind < 86) {
                add(path, Kind::Link).target = linkTarget(path);
            } else if (kind < 91) {
                add(path, Kind::Fifo);
            } else if (kind < 95) {
                addSocket(path);
            } else {
                harden(add(path, Kind::Folder), 10);
            }
        }
    }

    // A chain of folders, now and then with names long enough that its paths are longer than the
    // system takes; maybe one of them, or its leaf, cannot be removed.
    void addDeepFolder(const std::string& path) {
        const bool longNames = random_.percent(20);
        const std::size_t levels = longNames ? 25 + random_.below(10) : 5 + random_.below(120);
        const std::size_t unremovable =
            powers_.root && random_.percent(35) ? random_.below(levels + 1) : levels + 2;
        std::string folder = path;
        add(folder, Kind::Folder);
        for (std::size_t level = 0; level < levels; ++level) {
            folder += "/" + (longNames ? std::string(200, 'd') : std::string("d"));
            add(folder, Kind::Folder).immutable = level == unremovable;
        }
        add(folder + "/leaf", Kind::File).immutable = unremovable == levels;
    }

    // Many folders side by side, each holding a file, and files between them.
    void addWideFolder(const std::string& path) {
        const std::size_t width = 20 + random_.below(300);
        const std::size_t unremovable =
            powers_.root && random_.percent(35) ? random_.below(width) : width;
        add(path, Kind::Folder);
        for (std::size_t index = 0; index < width; ++index) {
            const std::string child = path + "/w" + std::to_string(index);
            if (random_.percent(60)) {
                add(child, Kind::File).immutable = index == unremovable;
            } else {
                add(child, Kind::Folder);
                add(child + "/leaf", Kind::File).immutable = index == unremovable;
            }
        }
    }

    Random random_;
    Powers powers_;
    Tree tree_;
    std::vector<std::string> folders_;
    std::vector<std::string> sentinels_;
    std::vector<std::string> accounts_;
    std::vector<std::string> mediaFolders_;
    std::size_t elsewhereCount_ = 0;
    std::size_t socketCount_ = 0;
};

bool isBelow(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// Folders opened on the way down to an entry, relative to the home folder: one descriptor at a
// time, since paths may be longer than the system takes.
class Folders {
  public:
    explicit Folders(const std::string& home)
        : home_(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Folders() {
        close();
        if (home_ >= 0) {
            ::close(home_);
        }
    }

    // The folder that holds `path`, or -1.
    int parentOf(const std::string& path) {
        const std::string parent =
            path.rfind('/') == std::string::npos ? std::string() : path.substr(0, path.rfind('/'));
        if (parent == openPath_ && open_ >= 0) {
            return open_;
        }
        close();
        int folder = ::dup(home_);
        for (std::size_t start = 0; folder >= 0 && start < parent.size();) {
            std::size_t slash = parent.find('/', start);
            if (slash == std::string::npos) {
                slash = parent.size();
            }
            const std::string step = parent.substr(start, slash - start);
            const int next =
                ::openat(folder, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(folder);
            folder = next;
            start = slash + 1;
        }
        open_ = folder;
        openPath_ = parent;
        return open_;
    }

  private:
    void close() {
        if (open_ >= 0) {
            ::close(open_);
        }
        open_ = -1;
    }

    int home_;
    int open_ = -1;
    std::string openPath_;
};

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

int makeEntry(int folder, const Entry& entry, const std::string& home) {
    const std::string name = nameOf(entry.path);
    switch (entry.kind) {
        case Kind::Folder:
            return ::mkdirat(folder, name.c_str(), 0755);
        case Kind::File: {
            const int file =
                ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (file < 0) {
                return -1;
            }
            bool written = entry.text.empty()
                               ? ::ftruncate(file, static_cast<off_t>(entry.size)) == 0
                               : ::write(file, entry.text.data(), entry.text.size()) ==
                                     static_cast<ssize_t>(entry.text.size());
            ::close(file);
            return written ? 0 : -1;
        }
        case Kind::Link: {
            std::string target = entry.target;
            if (target.starts_with("~")) {
                target.replace(0, 1, home);
            }
            return ::symlinkat(target.c_str(), folder, name.c_str());
        }
        case Kind::Fifo:
            return ::mkfifoat(folder, name.c_str(), 0644);
        case Kind::Socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string bound = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
            if (bound.size() >= sizeof address.sun_path) {
                errno = ENAMETOOLONG;
                return -1;
            }
            std::memcpy(address.sun_path, bound.c_str(), bound.size() + 1);
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int bind =
                server < 0 ? -1
                           : ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
            if (server >= 0) {
                ::close(server);
            }
            return bind;
        }
    }
    return -1;
}

}  // namespace

Tree generate(uint64_t seed, Powers powers) {
    return Generator(seed, powers).run();
}

Tree without(const Tree& tree, const std::vector<std::size_t>& indices) {
    Tree smaller{.seed = tree.seed, .unprivilegedHost = tree.unprivilegedHost, .entries = {}};
    for (const Entry& entry : tree.entries) {
        const bool removed = std::any_of(indices.begin(), indices.end(), [&](std::size_t index) {
            const std::string& top = tree.entries[index].path;
            return entry.path == top || isBelow(entry.path, top);
        });
        if (!removed) {
            smaller.entries.push_back(entry);
        }
    }
    return smaller;
}

std::size_t subtreeSize(const Tree& tree, std::size_t index) {
    const std::string& top = tree.entries[index].path;
    return 1 + static_cast<std::size_t>(
                   std::count_if(tree.entries.begin(), tree.entries.end(),
                                 [&top](const Entry& entry) { return isBelow(entry.path, top); }));
}

std::string build(const Tree& tree, const std::string& home, Owners owners) {
    const bool root = ::geteuid() == 0;
    std::string problems;
    auto fail = [&problems](const std::string& what, const Entry& entry, int error) {
        problems +=
            "cannot " + what + " " + printable(entry.path) + ": " + std::strerror(error) + "\n";
    };
    Folders folders(home);
    for (const Entry& entry : tree.entries) {
        const int folder = folders.parentOf(entry.path);
        if (folder < 0 || makeEntry(folder, entry, home) != 0) {
            fail("create", entry, errno);
        }
    }
    if (root) {
        (void)::chown(home.c_str(), owners.host, owners.host);
        treewalker::forEach(
            home, [&](int folder, const char* name, const struct stat&, const std::string&) {
                (void)::fchownat(folder, name, owners.host, owners.host, AT_SYMLINK_NOFOLLOW);
            });
    }
    // Modes and flags last, the deepest first, so that none keeps the next from being set.
    for (auto entry = tree.entries.rbegin(); entry != tree.entries.rend(); ++entry) {
        const int folder = folders.parentOf(entry->path);
        const std::string name = nameOf(entry->path);
        if (root && entry->ownedByOtherUser &&
            ::fchownat(folder, name.c_str(), owners.other, owners.other, AT_SYMLINK_NOFOLLOW) !=
                0) {
            fail("give away", *entry, errno);
        }
        if (entry->kind != Kind::Link && entry->mode &&
            ::fchmodat(folder, name.c_str(), *entry->mode, 0) != 0) {
            fail("set the mode of", *entry, errno);
        }
    }
    for (auto entry = tree.entries.rbegin(); entry != tree.entries.rend(); ++entry) {
        if (entry->immutable) {
            const int folder = folders.parentOf(entry->path);
            if (const int error =
                    treewalker::setImmutable(folder, nameOf(entry->path).c_str(), true);
                error != 0) {
                fail("make immutable", *entry, error);
            }
        }
    }
    return problems;
}

std::string printable(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\\') {
            shown += "\\\\";
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::string describe(const Tree& tree) {
    std::string text = "seed " + std::to_string(tree.seed) + ", host runs as " +
                       (tree.unprivilegedHost ? "a user other than root" : "the tests' user") +
                       ", " + std::to_string(tree.entries.size()) + " entries:\n";
    for (const Entry& entry : tree.entries) {
        text += "  " + printable(entry.path);
        switch (entry.kind) {
            case Kind::File:
                text += entry.sentinel ? "  sentinel file" : "  file " + std::to_string(entry.size);
                break;
            case Kind::Folder:
                text += "/";
                break;
            case Kind::Link:
                text += " -> " + printable(entry.target);
                break;
            case Kind::Fifo:
                text += "  fifo";
                break;
            case Kind::Socket:
                text += "  socket";
                break;
        }
        if (entry.mode) {
            char mode[16];
            std::snprintf(mode, sizeof mode, "  mode %04o", static_cast<unsigned>(*entry.mode));
            text += mode;
        }
        if (entry.immutable) {
            text += "  immutable";
        }
        if (entry.ownedByOtherUser) {
            text += "  other owner";
        }
        text += "\n";
    }
    return text;
}

}  // namespace hostiletree

}  // namespace kelvane
