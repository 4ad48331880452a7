#include "sim/PurgeReport.h"

#include <vector>

#include "platform/foundation/NSByteCountFormatter.h"

namespace kelvane {

namespace {

const AccountMedia* accountNamed(const MediaTotals& totals, const std::string& name) {
    for (const AccountMedia& account : totals.accounts) {
        if (account.account == name) {
            return &account;
        }
    }
    return nullptr;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return text;
}

std::string files(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

std::string formatBytes(uint64_t bytes) {
    NSByteCountFormatter formatter;
    formatter.setCountStyle(NSByteCountFormatterCountStyleFile);
    formatter.setAllowedUnits(NSByteCountFormatterUseMB | NSByteCountFormatterUseGB);
    return formatter.stringFromByteCount(static_cast<int64_t>(bytes));
}

std::string describeAutomaticPurge(const CacheMeasurement& first, const CacheMeasurement& latest,
                                   MainRunLoop::Clock::time_point due,
                                   MainRunLoop::Clock::time_point now) {
    const uint64_t limit = effectiveCacheLimit(first.storedLimit);
    const std::string limitText = first.storedLimit < 0
                                      ? "the stored limit " + std::to_string(first.storedLimit)
                                      : formatBytes(limit);
    std::vector<const AccountMedia*> over;
    for (const AccountMedia& account : first.totals.accounts) {
        if (account.totalBytes >= limit) {
            over.push_back(&account);
        }
    }
    if (now < due || latest.currentAt < due) {
        if (over.empty()) {
            return "due at 2 s: every account is under " + limitText;
        }
        std::vector<std::string> names;
        for (const AccountMedia* account : over) {
            names.push_back(account->account + " (" + formatBytes(account->totalBytes) + ")");
        }
        return "due at 2 s: " + joined(names) + (over.size() == 1 ? " is over " : " are over ") +
               limitText;
    }
    if (over.empty()) {
        return "left every account alone: all were under " + limitText;
    }
    std::vector<std::string> cleared;
    std::vector<std::string> clearing;
    for (const AccountMedia* before : over) {
        const AccountMedia* after = accountNamed(latest.totals, before->account);
        const std::size_t left = after != nullptr ? after->purgeableEntries : 0;
        const std::size_t removed =
            before->purgeableEntries > left ? before->purgeableEntries - left : 0;
        const uint64_t leftBytes = after != nullptr ? after->purgeableBytes : 0;
        const uint64_t removedBytes =
            before->purgeableBytes > leftBytes ? before->purgeableBytes - leftBytes : 0;
        if (left == 0) {
            cleared.push_back(before->account + ": " + files(removed) + ", " +
                              formatBytes(removedBytes));
        } else {
            clearing.push_back(before->account + ": " + std::to_string(removed) + " of " +
                               files(before->purgeableEntries) + " removed");
        }
    }
    std::string text;
    if (!cleared.empty()) {
        text = "cleared " + joined(cleared);
    }
    if (!clearing.empty()) {
        text += (text.empty() ? "clearing " : "; clearing ") + joined(clearing);
    }
    return text + " (over " + limitText + ")";
}

}  // namespace kelvane
