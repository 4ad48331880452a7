// kelvane-floor-manual-purge [-l LOG] FOLDER: the least work a manual purge of one folder
// needs. It lists the folder through one buffer (getdents64) and removes each purgeable entry
// of a batch with one unlinkat relative to the folder, right after reading the batch. One
// thread. With -l it also appends a line naming each removed path to the file LOG the way the
// diagnostic log appends its lines: open, seek to the end, write and close for every line.
// Prints removed and failed.

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "bench/floor/FolderListing.h"

// "yyyy-MM-dd HH:mm:ss - Deleted: FOLDER/NAME\n", its timestamp formatted again only when the
// second has changed.
typedef struct {
    const char* path;
    time_t second;
    char timestamp[32];
    char line[8192];
} DeletionLog;

static void appendLine(DeletionLog* log, const char* folderPath, const char* name) {
    const time_t now = time(NULL);
    if (now != log->second) {
        struct tm local;
        localtime_r(&now, &local);
        strftime(log->timestamp, sizeof log->timestamp, "%Y-%m-%d %H:%M:%S", &local);
        log->second = now;
    }
    const int length = snprintf(log->line, sizeof log->line, "%s - Deleted: %s/%s\n",
                                log->timestamp, folderPath, name);
    const int file = open(log->path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        fail(log->path, errno);
    }
    if (lseek(file, 0, SEEK_END) < 0 || write(file, log->line, (size_t)length) != length) {
        fail(log->path, errno);
    }
    close(file);
}

int main(int argc, char** argv) {
    DeletionLog log = {.second = -1};
    for (int option; (option = getopt(argc, argv, "l:")) != -1;) {
        if (option != 'l') {
            optind = argc + 1;
            break;
        }
        log.path = optarg;
    }
    if (optind != argc - 1) {
        fprintf(stderr, "usage: %s [-l LOG] FOLDER\n", argv[0]);
        return 2;
    }
    const char* folderPath = argv[optind];
    const int folder = openFolder(folderPath);
    ListingBatch batch = {.buffer = malloc(kListingBufferBytes)};
    if (batch.buffer == NULL) {
        fail("listing buffer", ENOMEM);
    }
    uint64_t removed = 0;
    uint64_t failed = 0;
    while (readBatch(folder, &batch)) {
        for (const char* name; (name = nextName(&batch)) != NULL;) {
            if (!isPurgeableName(name)) {
                continue;
            }
            if (unlinkat(folder, name, 0) != 0) {
                ++failed;
                continue;
            }
            ++removed;
            if (log.path != NULL) {
                appendLine(&log, folderPath, name);
            }
        }
    }
    printf("removed=%llu\nfailed=%llu\n", (unsigned long long)removed, (unsigned long long)failed);
    return failed == 0 ? 0 : 1;
}
