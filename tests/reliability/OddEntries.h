#pragma once

// Real fixtures of odd entries for the walks: special files, links that dangle or loop, names
// that are not text, and folders nested deeper than any path the system accepts.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace kelvane {

namespace oddentries {

void makeFifo(const std::string& path);
// `depth` folders named "d" below `path`, the deepest holding the file "leaf", built with
// relative steps since the full path is far longer than the system allows.
void makeDeepFolder(const std::string& path, int depth);
// `width` folders side by side in `path`, each holding the file "leaf", so that none of them can
// be removed before it is entered.
void makeWideFolder(const std::string& path, int width);

// Names that file tools get wrong: line feeds, bytes that are not UTF-8, printf conversions,
// the longest name a folder entry may have. Each begins with `prefix`.
std::vector<std::string> badNames(const std::string& prefix);

// `after` is `before` less every purgeable entry of the named media folders (paths relative to
// the snapshots' root) and everything below such an entry. Fails the test with each difference.
void expectOnlyPurgeableEntriesGone(const std::map<std::string, std::string>& before,
                                    const std::map<std::string, std::string>& after,
                                    const std::vector<std::string>& mediaFolders);

}  // namespace oddentries

}  // namespace kelvane
