#include "sim/StatusReport.h"

#include <algorithm>
#include <cstddef>

#include "sim/PurgeReport.h"

namespace kelvane {

namespace {

constexpr std::size_t kAccountLines = 4;
constexpr auto kPurgeDelay = std::chrono::seconds(2);

// How old the totals are: when they were last known to hold.
std::string describeAge(MainRunLoop::Clock::duration age) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(age).count();
    if (seconds < 1) {
        return "as of just now";
    }
    if (seconds < 120) {
        return "as of " + std::to_string(seconds) + " s ago";
    }
    return "as of " + std::to_string(seconds / 60) + " min ago";
}

std::string describeLimit(int64_t stored) {
    if (stored == 0) {
        return formatBytes(effectiveCacheLimit(stored)) + " (the default: nothing stored)";
    }
    if (stored < 0) {
        return "stored " + std::to_string(stored) +
               ": read as more than any total, so nothing is ever purged";
    }
    return formatBytes(effectiveCacheLimit(stored)) + " (stored: " + std::to_string(stored) +
           " bytes)";
}

}  // namespace

StatusReport::StatusReport(HostProcessDescription host, LoadedTweaks tweaks,
                           std::optional<std::string> logPath, const CacheMonitor& monitor)
    : host_(std::move(host)),
      tweaks_(std::move(tweaks)),
      logPath_(std::move(logPath)),
      monitor_(monitor) {}

std::vector<StatusReport::Line> StatusReport::lines(MainRunLoop::Clock::time_point now) const {
    const std::optional<CacheMeasurement> latest = monitor_.latest();
    std::vector<Line> lines;
    if (latest && latest->settingsProblem) {
        lines.push_back({"Saving  " + *latest->settingsProblem, 0});
    }
    if (!latest) {
        lines.push_back({"Media   measuring…", 1});
    } else {
        const MediaTotals& totals = latest->totals;
        if (!totals.basePath) {
            lines.push_back({"Media   no telegram-data folder", 1});
        } else if (totals.accounts.empty()) {
            lines.push_back({"Media   no account media in " + *totals.basePath, 1});
        }
        for (std::size_t i = 0; i < totals.accounts.size(); ++i) {
            const char* label = i == 0 ? "Media   " : "        ";
            if (i == kAccountLines - 1 && totals.accounts.size() > kAccountLines) {
                lines.push_back({label + std::string("… and ") +
                                     std::to_string(totals.accounts.size() - i) + " more accounts",
                                 4});
                break;
            }
            const AccountMedia& account = totals.accounts[i];
            std::string text = label + account.account + "  " + formatBytes(account.totalBytes) +
                               " in " + std::to_string(account.entries) + " entries";
            lines.push_back({std::move(text), i == 0 ? 1 : 4});
        }
        std::string age = "        " + describeAge(now - latest->currentAt);
        if (!totals.accounts.empty()) {
            age += totals.accounts.size() == 1 ? "; the Clear Cache row shows it"
                                               : "; the Clear Cache row shows the first";
        }
        lines.push_back({std::move(age), 2});
        lines.push_back({"Limit   " + describeLimit(latest->storedLimit), 3});
    }
    if (!tweaks_.names.empty()) {
        const std::optional<CacheMeasurement> first = monitor_.first();
        lines.push_back({"Purge   " + (first && latest ? describeAutomaticPurge(
                                                             *first, *latest,
                                                             tweaks_.loadedAt + kPurgeDelay, now)
                                                       : std::string("due 2 s after launch")),
                         2});
    }
    std::string log = "Log     " + logPath_.value_or("none: no loaded tweak keeps one");
    if (latest && latest->logProblem) {
        log = "Log     " + *latest->logProblem + ": " + logPath_.value_or("");
    }
    lines.push_back({std::move(log), latest && latest->logProblem ? 0 : 5});
    std::string tweaks;
    for (const std::string& name : tweaks_.names) {
        tweaks += (tweaks.empty() ? "" : ", ") + name;
    }
    lines.push_back(
        {"Tweaks  " + (tweaks.empty() ? "none loaded: no filter in " + tweaks_.folder + " names " +
                                            host_.bundleIdentifier.value_or("")
                                      : tweaks),
         6});
    lines.push_back({"Home    " + host_.homeFolder.value_or(""), 7});
    return lines;
}

std::vector<std::string> StatusReport::mostImportant(std::vector<Line> lines, std::size_t room) {
    room = std::max<std::size_t>(room, 1);
    // Drop the least important lines, the later ones first among equals.
    while (lines.size() > room) {
        std::size_t least = 0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].rank >= lines[least].rank) {
                least = i;
            }
        }
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(least));
    }
    std::vector<std::string> shown;
    for (Line& line : lines) {
        shown.push_back(std::move(line.text));
    }
    return shown;
}

MainRunLoop::Clock::time_point StatusReport::nextChange(MainRunLoop::Clock::time_point now) const {
    const std::optional<CacheMeasurement> latest = monitor_.latest();
    MainRunLoop::Clock::time_point next = now + std::chrono::seconds(1);
    if (latest) {
        // The age reads in whole seconds from the end of the measurement.
        const auto age = now - latest->currentAt;
        next = now + (std::chrono::seconds(1) -
                      age % std::chrono::duration_cast<MainRunLoop::Clock::duration>(
                                std::chrono::seconds(1)));
    }
    if (!tweaks_.names.empty() && now < tweaks_.loadedAt + kPurgeDelay) {
        next = std::min(next, tweaks_.loadedAt + kPurgeDelay);
    }
    return next;
}

}  // namespace kelvane
