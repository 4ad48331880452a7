#include "core/MediaMeasurement.h"

namespace kelvane {

void measureOnThisThread(NSFileManager& files, const FolderHandle& media,
                         std::span<const EntryName> names, const MeasuredEntryVisitor& visit) {
    for (const EntryName& name : names) {
        visit(name, files.attributesOfItemInFolder(media, name));
    }
}

}  // namespace kelvane
