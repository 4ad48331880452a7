#pragma once

// The demo sandbox: an app home folder holding a realistic telegram-data folder in
// Documents/telegram-data. Two accounts whose media folders hold a few hundred entries named as
// the app names them: cloud documents, photo sizes, document thumbnails and partial downloads,
// beside entries that are not cached cloud media (a "cache" folder, local files). One account's
// media total is over the default cache limit of 100 MiB, the other's is under it. Every file is
// sparse, so the demo costs no disk. The same tree comes out every time.

#include <expected>
#include <string>

namespace kelvane {

// Writes the tree into `folder`, which is created when missing. Refuses a folder that already
// holds Documents/telegram-data, so nothing there is mixed with or overwritten.
std::expected<void, std::string> writeDemoSandbox(const std::string& folder);

// A new folder under the system's temporary folder ($TMPDIR, else /tmp) holding the tree; its
// path is absolute, as a home folder's is, also when $TMPDIR is relative.
std::expected<std::string, std::string> makeTemporaryDemoSandbox();

}  // namespace kelvane
