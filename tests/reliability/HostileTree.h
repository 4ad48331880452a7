#pragma once

// Hostile home folders for the walks, generated from a seed: several accounts whose postbox and
// media folders may be missing, files, links or special files; purgeable and other names, with
// odd bytes and line breaks; files, folders, links that lead inside and outside, FIFOs and
// sockets; deep and wide purgeable folders; permission bits on folders and files; entries that
// cannot be removed (the immutable flag, another owner); and sentinel files outside the data
// folder. A tree is a plain list of entries, so that it can be built more than once, printed, and
// shrunk one entry at a time.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

namespace hostiletree {

enum class Kind { File, Folder, Link, Fifo, Socket };

struct Entry {
    std::string path;  // relative to the home folder
    Kind kind = Kind::File;
    uint64_t size = 0;              // a file's size, as a sparse file
    std::string text;               // a sentinel's bytes, written in place of the sparse size
    std::string target;             // a link's target; a leading "~" stands for the home folder
    std::optional<mode_t> mode;     // permission bits; 0755 for folders and 0644 otherwise
    bool immutable = false;         // the immutable flag: nobody, root included, removes it
    bool ownedByOtherUser = false;  // a user other than the host's owns it
    bool sentinel = false;          // outside the data folder: no byte, mode or owner may change
};

struct Tree {
    uint64_t seed = 0;
    // The host runs as a user other than root, where permission bits and owners stop it.
    bool unprivilegedHost = false;
    std::vector<Entry> entries;  // each after the folder that holds it
};

// What the process that builds trees may give them: immutable flags and other owners need root.
struct Powers {
    bool root = false;
};

Tree generate(uint64_t seed, Powers powers);

// The tree less the entries at `indices` and everything below them.
Tree without(const Tree& tree, const std::vector<std::size_t>& indices);
// How many entries lie below entries[index] (itself included).
std::size_t subtreeSize(const Tree& tree, std::size_t index);

// The users a tree is built for: the host's, which owns the home folder and every entry, and the
// other one, which owns the entries marked so.
struct Owners {
    uid_t host = 0;
    uid_t other = 0;
};

// Builds the tree in the folder `home`, which exists and is empty. Gives what went wrong, or an
// empty string.
std::string build(const Tree& tree, const std::string& home, Owners owners);

// The tree, one entry a line, names with their odd bytes escaped, for a report.
std::string describe(const Tree& tree);

// A name or path with bytes outside printable ASCII written as \n, \r or \xHH.
std::string printable(const std::string& text);

}  // namespace hostiletree

}  // namespace kelvane
