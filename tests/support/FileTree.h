#pragma once

// Builders and snapshots of real file trees for tests. Paths are absolute; missing parent
// folders are created. Every builder fails the current test when the file system refuses.

#include <cstdint>
#include <map>
#include <string>

namespace kelvane {

namespace filetree {

void makeFolder(const std::string& path);
// A sparse file of `size` bytes, so large sizes cost no disk.
void makeFile(const std::string& path, uint64_t size = 0);
void makeLink(const std::string& path, const std::string& target);
// A socket file that nothing listens on any more. It is bound from its own folder by its name
// alone, so that a path longer than a socket address holds (a long $TMPDIR) still gets one.
void makeSocket(const std::string& path);
void writeText(const std::string& path, const std::string& text);
std::string readText(const std::string& path);
bool exists(const std::string& path);  // without following a link

// Every item below `root`, by path relative to it, with a short description of what it is
// ("file 10", "folder", "link -> target"); links are not followed.
std::map<std::string, std::string> snapshot(const std::string& root);

}  // namespace filetree

}  // namespace kelvane
