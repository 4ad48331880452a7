#include "core/LoggedRemoval.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "log/DiagnosticLog.h"
#include "platform/dispatch/DispatchApply.h"

namespace {

// Names removed before their lines are handed over: enough that waking the worker costs little
// beside them, few enough that the lines follow the removals closely.
constexpr std::size_t kChunkNames = 1024;

// The outcome of each removal of a chunk, in order: none when it succeeded.
using Outcomes = std::vector<std::optional<NSError>>;

void logOutcome(const std::string& entry, const std::optional<NSError>& failure) {
    if (!failure) {
        customLog("Deleted: %@", entry.c_str());
    } else {
        customLog("Failed to delete %@: %@", entry.c_str(),
                  failure->localizedDescription().c_str());
    }
}

std::optional<NSError> remove(NSFileManager& files, const FolderHandle& media, EntryName name) {
    auto removed = files.removeItemInFolder(media, name);
    if (removed) {
        return std::nullopt;
    }
    return std::move(removed.error());
}

}  // namespace

void removeAndLogEach(NSFileManager& files, const FolderHandle& media, const PurgeList& names,
                      const dispatch_queue_t& loggers) {
    if (!loggers || names.size() < 2 * kChunkNames) {
        names.forEach([&](EntryName name) {
            const std::optional<NSError> failure = remove(files, media, name);
            logOutcome(media.pathOf(name), failure);
        });
        return;
    }
    PurgeList::Cursor removing(names);
    PurgeList::Cursor logging(names);
    auto removeChunk = [&](Outcomes& outcomes) {
        outcomes.clear();
        for (std::size_t count = 0; count < kChunkNames; ++count) {
            std::optional<EntryName> name = removing.next();
            if (!name) {
                break;
            }
            outcomes.push_back(remove(files, media, *name));
        }
    };
    auto logChunk = [&](const Outcomes& outcomes) {
        for (const std::optional<NSError>& failure : outcomes) {
            logOutcome(media.pathOf(logging.next()->view()), failure);
        }
    };
    // Chunk k is removed while chunk k - 1 is logged.
    const std::size_t chunks = (names.size() + kChunkNames - 1) / kChunkNames;
    std::array<Outcomes, 2> outcomes;
    outcomes[0].reserve(kChunkNames);
    outcomes[1].reserve(kChunkNames);
    removeChunk(outcomes[0]);
    for (std::size_t chunk = 1; chunk < chunks; ++chunk) {
        Outcomes& removed = outcomes[chunk % 2];
        const Outcomes& toLog = outcomes[(chunk - 1) % 2];
        dispatch_apply(2, loggers, [&](std::size_t part) {
            if (part == 0) {
                removeChunk(removed);
            } else {
                logChunk(toLog);
            }
        });
    }
    logChunk(outcomes[(chunks - 1) % 2]);
}
