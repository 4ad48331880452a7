/*
 * Drives kelvane-sim as a separate process and works out, from the files on disk, what its screens
 * should say. A test reads the accounts first, turns their sizes and entry counts into status
 * lines, runs a script, then cuts the printed output into screens or matching lines to compare.
 * Nothing is kept between calls, so accounts read before a run still describe the tree as it was
 * then.
 */
#include "tests/sim/SimHarness.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/foundation/NSByteCountFormatter.h"
#include "platform/foundation/NSFileManager.h"

namespace kelvane {

SubprocessResult runSim(std::vector<std::string> arguments, const std::string& script,
                        const std::vector<std::string>& environment,
                        std::chrono::milliseconds timeout) {
    arguments.insert(arguments.begin(), KELVANE_SIM);
    // Without a script the option is left out altogether, as the --make-demo call needs.
    if (!script.empty()) {
        arguments.push_back("--script");
        arguments.push_back("-");
    }
    return runSubprocess(arguments, environment, timeout, script);
}

std::vector<MediaAccount> readAccounts(const std::string& basePath) {
    std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
    std::vector<MediaAccount> accounts;
    auto names = files->contentsOfDirectoryAtPath(basePath);
    if (!names) {
        // ADD_FAILURE marks the test as failed without returning, so it can be used in a function
        // that returns a value. The caller gets an empty list.
        ADD_FAILURE() << names.error().localizedDescription();
        return accounts;
    }
    for (const std::string& name : *names) {
        if (!name.starts_with("account-")) {
            continue;
        }
        MediaAccount account{name, basePath + "/" + name + "/postbox/media", {}, {}, 0, 0};
        auto entries = files->contentsOfDirectoryAtPath(account.media);
        // An account folder whose media folder cannot be listed is left out and is not a failure.
        if (!entries) {
            continue;
        }
        for (const std::string& entry : *entries) {
            const std::string path = account.media + "/" + entry;
            const uint64_t size = files->attributesOfItemAtPath(path)->fileSize.value_or(0);
            // The total is added up before the split by name, so totalBytes less keptBytes is
            // always the size of the purgeable entries.
            account.totalBytes += size;
            if (entry.starts_with("telegram-cloud-document") ||
                entry.starts_with("telegram-cloud-photo-size")) {
                account.purgeable.push_back(path);
            } else {
                account.kept.push_back(path);
                account.keptBytes += size;
            }
        }
        accounts.push_back(std::move(account));
    }
    return accounts;
}

std::string formatSize(uint64_t bytes) {
    NSByteCountFormatter formatter;
    // Only MB and GB are allowed, so small sizes are not given in KB.
    formatter.setAllowedUnits(NSByteCountFormatterUseMB | NSByteCountFormatterUseGB);
    return formatter.stringFromByteCount(static_cast<int64_t>(bytes));
}

std::string statusLine(const std::string& account, uint64_t bytes, std::size_t entries) {
    return account + "  " + formatSize(bytes) + " in " + std::to_string(entries) + " entries";
}

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.find(part) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> screensOf(const std::string& output, std::size_t skippedLines) {
    constexpr std::size_t kScreenRows = 24;
    std::vector<std::string> screens;
    std::istringstream stream(output);
    std::size_t number = 0;
    for (std::string line; std::getline(stream, line); ++number) {
        if (number < skippedLines) {
            continue;
        }
        if ((number - skippedLines) % kScreenRows == 0) {
            screens.emplace_back();
        }
        screens.back() += line + "\n";
    }
    return screens;
}

}  // namespace kelvane
