#pragma once

// Walks a real tree relative to folder descriptors, so that entries whose paths are longer than
// the system takes are reached too: for snapshots of what a walk left, and to make a tree of
// immutable entries and folders without permissions removable again.

#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace kelvane {

namespace treewalker {

// Called for each entry below the root, before the walk enters it when it is a folder (so the
// call may change the folder's mode or flags first): the folder that holds it, open; its name;
// its status, links not followed; its path relative to the root.
using Visit = std::function<void(int folder, const char* name, const struct stat& status,
                                 const std::string& relative)>;

// Gives false when some folder could not be read.
bool forEach(const std::string& root, const Visit& visit);

// Every entry below `root` but those in `leftOut`, by relative path, with what it is, its mode
// and owner, and a file's size or a link's target, in which `root` reads "~".
std::map<std::string, std::string> snapshot(const std::string& root,
                                            const std::set<std::string>& leftOut = {});

// Clears the immutable flag of every file and folder below `root` and lets its owner into every
// folder, so that everything can be removed; then removes it all, `root` included.
void removeTree(const std::string& root);

// Sets or clears the immutable flag of the entry `name` of `folder`; gives 0 or the error number.
int setImmutable(int folder, const char* name, bool immutable);

}  // namespace treewalker

}  // namespace kelvane
