#include "sim/StatusReport.h"

#include "platform/foundation/NSByteCountFormatter.h"

namespace {

constexpr std::size_t kAccountLines = 4;

std::string formatBytes(uint64_t bytes) {
    NSByteCountFormatter formatter;
    formatter.setCountStyle(NSByteCountFormatterCountStyleFile);
    formatter.setAllowedUnits(NSByteCountFormatterUseMB | NSByteCountFormatterUseGB);
    return formatter.stringFromByteCount(static_cast<int64_t>(bytes));
}

}  // namespace

StatusReport::StatusReport(HostProcessDescription host, std::vector<std::string> tweaks,
                           std::optional<std::string> logPath,
                           std::chrono::milliseconds refreshInterval)
    : host_(std::move(host)),
      tweaks_(std::move(tweaks)),
      logPath_(std::move(logPath)),
      refreshInterval_(refreshInterval) {}

std::vector<std::string> StatusReport::lines() {
    const auto now = MainRunLoop::Clock::now();
    if (!measuredAt_ || now - *measuredAt_ >= refreshInterval_) {
        totals_ = measureMediaTotals(host_);
        measuredAt_ = now;
    }
    std::vector<std::string> lines;
    lines.push_back("Home    " + host_.homeFolder.value_or(""));
    std::string tweaks;
    for (const std::string& name : tweaks_) {
        tweaks += (tweaks.empty() ? "" : ", ") + name;
    }
    lines.push_back("Tweaks  " + (tweaks.empty() ? std::string("none loaded") : tweaks));
    lines.push_back("Log     " + logPath_.value_or("none: no loaded tweak keeps one"));
    if (!totals_.basePath) {
        lines.emplace_back("Media   no telegram-data folder");
    } else if (totals_.accounts.empty()) {
        lines.push_back("Media   no account media in " + *totals_.basePath);
    }
    for (std::size_t i = 0; i < totals_.accounts.size(); ++i) {
        const char* label = i == 0 ? "Media   " : "        ";
        if (i == kAccountLines - 1 && totals_.accounts.size() > kAccountLines) {
            lines.push_back(label + std::string("… and ") +
                            std::to_string(totals_.accounts.size() - i) + " more accounts");
            break;
        }
        const AccountMedia& account = totals_.accounts[i];
        lines.push_back(label + account.account + "  " + formatBytes(account.totalBytes) + " in " +
                        std::to_string(account.entries) + " entries");
    }
    return lines;
}
