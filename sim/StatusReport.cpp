/*
 * Turns the monitor's latest measurement, the loaded tweaks and the host's description into the
 * status lines. lines() builds them all in display order and gives each a rank; mostImportant()
 * then drops the highest ranks until the rest fit the room there is. nextChange() tells the caller
 * when the text will differ although nothing new was measured, so that it can sleep until then.
 * The report changes nothing itself: the monitor is read afresh on each call, and the caller
 * passes in the present time.
 */
#include "sim/StatusReport.h"

#include <algorithm>
#include <cstddef>

#include "appdata/DataFolderLayout.h"
#include "sim/PurgeReport.h"

namespace kelvane {

namespace {

using Cut = StatusPart::Cut;

constexpr std::size_t kAccountLines = 4;
// As wide as "Media   ", so that the lines under the first account line up with it.
const std::string kIndent = "        ";

// How old the totals are: when they were last known to hold.
std::string describeAge(MainRunLoop::Clock::duration age) {
    // The cast drops the fraction, so 119.9 s reads "119 s"; from 120 s on the age is in whole
    // minutes, and 179 s still reads "2 min".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(age).count();
    if (seconds < 1) {
        return "as of just now";
    }
    if (seconds < 120) {
        return "as of " + std::to_string(seconds) + " s ago";
    }
    return "as of " + std::to_string(seconds / 60) + " min ago";
}

// The order of the tests matters: a negative value is described first, saved or not, and an
// unsaved one next, so that "the default" and "stored" are said just of a value the preferences
// hold.
std::string describeLimit(int64_t stored, bool saved) {
    if (stored < 0) {
        return "stored " + std::to_string(stored) +
               ": read as more than any total, so nothing is ever purged";
    }
    if (!saved) {
        return formatBytes(effectiveCacheLimit(stored)) +
               " in use until the app quits (not stored: see Saving)";
    }
    if (stored == 0) {
        return formatBytes(effectiveCacheLimit(stored)) + " (the default: nothing stored)";
    }
    return formatBytes(effectiveCacheLimit(stored)) + " (stored: " + std::to_string(stored) +
           " bytes)";
}

// Where the app looks for its data, for a home without any.
std::string placesLookedIn(const HostProcessDescription& host) {
    std::string places;
    for (const char* candidate : kHomeCandidates) {
        const std::string_view folder(candidate);
        // Names the folder that would hold the candidate: "a/b/c" is listed as "a/b". A candidate
        // without a slash is listed whole, as rfind then gives npos.
        places += (places.empty() ? "" : ", ") + std::string(folder.substr(0, folder.rfind('/')));
    }
    const std::string group =
        std::string(kGroupIdentifierPrefix) + host.bundleIdentifier.value_or("");
    return places + " of the home" +
           (host.groupContainers.contains(group) ? ", nor in the " + group + " container"
                                                 : "; the app has no " + group + " container");
}

std::string preferencesFile(const HostProcessDescription& host) {
    return "Library/Preferences/" + host.bundleIdentifier.value_or("") + ".plist";
}

}  // namespace

StatusReport::StatusReport(HostProcessDescription host, LoadedTweaks tweaks,
                           std::optional<std::string> logPath, const CacheMonitor& monitor)
    : host_(std::move(host)),
      tweaks_(std::move(tweaks)),
      logPath_(std::move(logPath)),
      monitor_(monitor) {}

// Lines are added in the order they are shown, and the last number of each is its rank. Ranks run
// from 0, for a limit or a log that cannot be written, to 7, for the home folder; so with little
// room the further accounts (4) go before the age of the totals (2).
std::vector<StatusLine> StatusReport::lines(MainRunLoop::Clock::time_point now) const {
    // Taken once, so that all the lines of one call speak of the same measurement.
    const std::optional<CacheMeasurement> latest = monitor_.latest();
    std::vector<StatusLine> lines;
    if (latest && latest->settingsProblem) {
        lines.push_back(StatusLine{
            {{"Saving  the limit " + formatBytes(effectiveCacheLimit(latest->storedLimit)) +
              " in use is not stored: "},
             {preferencesFile(host_), Cut::Start},
             {" " + *latest->settingsProblem}},
            0});
    }
    if (!latest) {
        lines.push_back(StatusLine{{{"Media   measuring…"}}, 1});
    } else {
        const MediaTotals& totals = latest->totals;
        if (!totals.basePath) {
            lines.push_back(StatusLine{
                {{"Media   no telegram-data folder in "}, {placesLookedIn(host_), Cut::End}}, 1});
        } else if (totals.accounts.empty()) {
            lines.push_back(StatusLine{
                {{"Media   no account with a media folder in "}, {*totals.basePath, Cut::Start}},
                1});
        }
        for (std::size_t i = 0; i < totals.accounts.size(); ++i) {
            const std::string label = i == 0 ? "Media   " : kIndent;
            // The last account line becomes a count when there are more accounts than lines: with
            // five, three are shown and the fourth line says "… and 2 more accounts"; with four,
            // all are shown. The count is thus at least 2 and the plural holds.
            if (i == kAccountLines - 1 && totals.accounts.size() > kAccountLines) {
                lines.push_back(
                    StatusLine{{{label + "… and " + std::to_string(totals.accounts.size() - i) +
                                 " more accounts"}},
                               4});
                break;
            }
            const AccountMedia& account = totals.accounts[i];
            const std::string size = formatBytes(account.totalBytes);
            const std::string entries = std::to_string(account.entries);
            StatusLine shown{{{label},
                              {account.account, Cut::End},
                              {"  " + size + " in " + entries + " entries"}},
                             i == 0 ? 1 : 4};
            // The label goes into the same part as the size, which is not cut, so on a narrow
            // terminal the figures stay in front and the account's name gives way after them.
            shown.valuesFirst = {{label + size + ", " + entries + " entries  "},
                                 {account.account, Cut::End}};
            lines.push_back(std::move(shown));
        }
        std::string age = kIndent + describeAge(now - latest->currentAt);
        if (!totals.accounts.empty()) {
            age += totals.accounts.size() == 1 ? "; the Clear Cache row shows it"
                                               : "; the Clear Cache row shows the first";
        }
        lines.push_back(StatusLine{{{std::move(age)}}, 2});
        lines.push_back(StatusLine{
            {{"Limit   " + describeLimit(latest->storedLimit, !latest->settingsProblem)}}, 3});
    }
    if (!tweaks_.names.empty()) {
        const std::optional<CacheMeasurement> first = monitor_.first();
        // The purge line is made from the first measurement and the latest; until both are there,
        // it gives just the delay after launch.
        if (first && latest) {
            lines.push_back(
                automaticPurgeLine(*first, *latest, tweaks_.loadedAt + kAutomaticPurgeDelay, now));
        } else {
            lines.push_back(
                StatusLine{{{"Purge   due " + automaticPurgeDelayText() + " after launch"}}, 2});
        }
    }
    if (latest && latest->manualPurge) {
        lines.push_back(manualPurgeLine(*latest->manualPurge, now));
    }
    if (latest && latest->logProblem) {
        lines.push_back(StatusLine{
            {{"Log     " + *latest->logProblem + ": "}, {logPath_.value_or(""), Cut::Start}}, 0});
    } else {
        lines.push_back(StatusLine{
            {{"Log     "}, {logPath_.value_or("none: no loaded tweak keeps one"), Cut::Start}}, 5});
    }
    std::string tweaks;
    for (const std::string& name : tweaks_.names) {
        tweaks += (tweaks.empty() ? "" : ", ") + name;
    }
    if (tweaks_.problems.empty()) {
        lines.push_back(
            StatusLine{{{"Tweaks  "},
                        {tweaks.empty() ? "none loaded: no filter in " + tweaks_.folder +
                                              " names " + host_.bundleIdentifier.value_or("")
                                        : tweaks,
                         Cut::End}},
                       6});
    } else {
        // One problem is spelled out and the others are counted: three problems show the first and
        // "(and 2 more on standard error)".
        const std::string more = tweaks_.problems.size() > 1
                                     ? " (and " + std::to_string(tweaks_.problems.size() - 1) +
                                           " more on standard error)"
                                     : "";
        // With no tweak loaded, the problem is the reason why, so the line ranks with the first
        // account (1); when some did load, it may go sooner (5).
        lines.push_back(StatusLine{{{"Tweaks  " + (tweaks.empty() ? "none loaded" : tweaks) + "; "},
                                    {tweaks_.problems.front(), Cut::End},
                                    {more}},
                                   tweaks.empty() ? 1 : 5});
    }
    lines.push_back(StatusLine{{{"Home    "}, {host_.homeFolder.value_or(""), Cut::Start}}, 7});
    return lines;
}

// Removes one line per pass and leaves the others in their order. Ranks 1, 4, 4, 2 with room for
// two lose the second 4, then the first, and leave 1, 2. An empty list comes back empty.
std::vector<StatusLine> StatusReport::mostImportant(std::vector<StatusLine> lines,
                                                    std::size_t room) {
    room = std::max<std::size_t>(room, 1);
    // Drop the least important lines, the later ones first among equals.
    while (lines.size() > room) {
        std::size_t least = 0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // Greater or equal, so that among lines of the same rank the later one is picked.
            if (lines[i].rank >= lines[least].rank) {
                least = i;
            }
        }
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(least));
    }
    return lines;
}

// The moment is the end of the age's current second, or the time the automatic purge is due if
// that comes sooner.
MainRunLoop::Clock::time_point StatusReport::nextChange(MainRunLoop::Clock::time_point now) const {
    const std::optional<CacheMeasurement> latest = monitor_.latest();
    // Without a measurement there is no age to follow, so the lines are looked at again in a
    // second.
    MainRunLoop::Clock::time_point next = now + std::chrono::seconds(1);
    if (latest) {
        // The age reads in whole seconds from the end of the measurement.
        const auto age = now - latest->currentAt;
        // Goes to the next whole second of age, not a second from now: at an age of 3.4 s the text
        // changes in 0.6 s.
        next = now + (std::chrono::seconds(1) -
                      age % std::chrono::duration_cast<MainRunLoop::Clock::duration>(
                                std::chrono::seconds(1)));
    }
    const auto due = tweaks_.loadedAt + kAutomaticPurgeDelay;
    // A due time already past is left out: it would give a moment before now, and the caller would
    // not sleep at all.
    if (!tweaks_.names.empty() && now < due) {
        next = std::min(next, due);
    }
    return next;
}

}  // namespace kelvane
