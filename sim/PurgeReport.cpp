/*
 * Puts what was measured and counted about the two kinds of purge into status lines. The automatic
 * line compares the first measurement with the limit to say what is expected, then uses the state
 * in the latest one to say what is happening or has happened. The manual line goes through
 * running, returned but not settled, complete, and ended with something left or failed. Lines are
 * built from parts, so that long names, paths and messages carry a cut of their own while the
 * words around them do not.
 */
#include "sim/PurgeReport.h"

#include <vector>

#include "platform/foundation/NSByteCountFormatter.h"

namespace kelvane {

namespace {

using Cut = StatusPart::Cut;

const StatusPart kPurgeLabel{"Purge   "};
const StatusPart kClearLabel{"Clear   "};
constexpr std::string_view kFailedToDelete = "Failed to delete ";

// One part stands alone, two give "a and b", three give "a, b and c"; none give an empty text.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return text;
}

std::string files(std::size_t count) {
    return groupedCount(count) + (count == 1 ? " file" : " files");
}

// The pointer goes into totals and is valid only while its accounts stay unchanged; it is null
// when no account has the name.
const AccountMedia* accountNamed(const MediaTotals& totals, const std::string& name) {
    for (const AccountMedia& account : totals.accounts) {
        if (account.account == name) {
            return &account;
        }
    }
    return nullptr;
}

// Why the purge has nothing to clear, when the first measurement found nothing to measure.
std::optional<std::string> nothingToClear(const MediaTotals& totals) {
    if (!totals.basePath) {
        return "there is no telegram-data folder";
    }
    if (totals.accounts.empty()) {
        return "there is no account with a media folder";
    }
    return std::nullopt;
}

}  // namespace

std::string automaticPurgeDelayText() {
    return std::to_string(kAutomaticPurgeDelay.count()) + " s";
}

std::string formatBytes(uint64_t bytes) {
    NSByteCountFormatter formatter;
    formatter.setCountStyle(NSByteCountFormatterCountStyleFile);
    formatter.setAllowedUnits(NSByteCountFormatterUseMB | NSByteCountFormatterUseGB);
    return formatter.stringFromByteCount(static_cast<int64_t>(bytes));
}

StatusLine automaticPurgeLine(const CacheMeasurement& first, const CacheMeasurement& latest,
                              MainRunLoop::Clock::time_point due,
                              MainRunLoop::Clock::time_point now) {
    constexpr int kRank = 2;
    constexpr int kRunningRank = 1;
    const uint64_t limit = effectiveCacheLimit(first.storedLimit);
    // A negative stored limit is quoted as stored, because the effective limit compared below is a
    // different, unsigned number.
    const std::string limitText = first.storedLimit < 0
                                      ? "the stored limit " + std::to_string(first.storedLimit)
                                      : formatBytes(limit);
    std::vector<const AccountMedia*> over;
    for (const AccountMedia& account : first.totals.accounts) {
        // An account exactly at the limit counts as over it.
        if (account.totalBytes >= limit) {
            over.push_back(&account);
        }
    }
    const std::optional<std::string> nothing = nothingToClear(first.totals);
    const std::optional<AutomaticPurgeState>& state = latest.automaticPurge;
    // Past the due time there may still be no state to report; the forecast stays up then, with
    // "due now" in place of the delay.
    if (now < due || !state) {
        const std::string when =
            now < due ? "due at " + automaticPurgeDelayText() + ": " : "due now: ";
        if (nothing) {
            return StatusLine{{kPurgeLabel, {when + "nothing to clear, " + *nothing}}, kRank};
        }
        if (over.empty()) {
            return StatusLine{{kPurgeLabel, {when + "every account is under " + limitText}}, kRank};
        }
        std::vector<std::string> names;
        for (const AccountMedia* account : over) {
            names.push_back(account->account + " (" + formatBytes(account->totalBytes) + ")");
        }
        return StatusLine{{kPurgeLabel,
                           {when},
                           {joined(names), Cut::End},
                           {(over.size() == 1 ? " is over " : " are over ") + limitText}},
                          kRank};
    }
    // From here a state exists; one with no accounts is reported as a purge that chose nothing,
    // with the cause taken from the first measurement.
    if (state->accounts.empty()) {
        if (nothing) {
            return StatusLine{{kPurgeLabel, {"found nothing to clear: " + *nothing}}, kRank};
        }
        return StatusLine{{kPurgeLabel, {"left every account alone: all were under " + limitText}},
                          kRank};
    }
    const PurgeProgress& progress = state->progress;
    const std::string names = joined(state->accounts);
    if (!progress.ended()) {
        return StatusLine{{kPurgeLabel,
                           {"clearing "},
                           {names, Cut::End},
                           {": " + describeProgress(progress, now)}},
                          kRunningRank};
    }
    // Files left after the end give the line the rank of a running purge, not that of a finished
    // one.
    if (progress.left() > 0) {
        return StatusLine{
            {kPurgeLabel,
             {"ended with files left in "},
             {names, Cut::End},
             {": " + describeProgress(progress, now) +
              (state->refusal ? " (" + *state->refusal + ")" : "; the tweak says nothing of why")}},
            kRunningRank};
    }
    std::vector<std::string> cleared;
    for (const std::string& name : state->accounts) {
        // The amounts come from the first measurement, so they are what was there to clear, not a
        // count of removals; an account it lacks shows 0 files.
        const AccountMedia* before = accountNamed(first.totals, name);
        cleared.push_back(name + ": " + files(before ? before->purgeableEntries : 0) + ", " +
                          formatBytes(before ? before->purgeableBytes : 0));
    }
    return StatusLine{
        {kPurgeLabel, {"cleared "}, {joined(cleared), Cut::End}, {" (over " + limitText + ")"}},
        kRank};
}

StatusLine manualPurgeLine(const ManualPurgeState& purge, MainRunLoop::Clock::time_point now) {
    const PurgeProgress& progress = purge.progress;
    if (!progress.ended()) {
        return StatusLine{{kClearLabel, {"Clear Cache: " + describeProgress(progress, now)}}, 1};
    }
    if (!purge.settled) {
        return StatusLine{{kClearLabel,
                           {"Clear Cache returned; its log says it " +
                            describeProgress(progress, now) + " so far"}},
                          1};
    }
    // Both tests are needed: a failure can be logged even when no file is counted as left.
    if (progress.left() == 0 && purge.failures == 0) {
        return StatusLine{{kClearLabel, {"Clear Cache " + describeProgress(progress, now)}}, 2};
    }
    std::vector<StatusPart> parts = {kClearLabel,
                                     {"Clear Cache ended: " + describeProgress(progress, now)}};
    if (purge.failures > 0) {
        parts.push_back({"; " + groupedCount(purge.failures) + " failed, the first: "});
        const std::string failure = purge.firstFailure.value_or("");
        // "Failed to delete PATH: REASON": the reason and the file's name say most.
        const std::size_t reason = failure.rfind(": ");
        // The last ": " is taken, so a path holding one stays whole: "Failed to delete /m/a: b:
        // Busy" gives the path "/m/a: b" and the reason ": Busy". Without the prefix, or with
        // nothing between it and the separator, the message stays one part.
        if (failure.starts_with(kFailedToDelete) && reason != std::string::npos &&
            reason > kFailedToDelete.size()) {
            parts.push_back({std::string(kFailedToDelete)});
            parts.push_back(
                {failure.substr(kFailedToDelete.size(), reason - kFailedToDelete.size()),
                 Cut::Start});
            parts.push_back({failure.substr(reason)});
        } else {
            parts.push_back({failure, Cut::End});
        }
    } else if (progress.left() > 0) {
        // With no failure logged, a known refusal is the explanation given; otherwise the text
        // says that the log has none.
        parts.push_back({purge.refusal ? " (" + *purge.refusal + ")"
                                       : "; the rest stayed, and the log says nothing of why"});
    }
    return StatusLine{std::move(parts), 1};
}

}  // namespace kelvane
