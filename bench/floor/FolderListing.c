/*
 * Walks a folder's raw getdents64 records: readBatch refills the buffer and rewinds the offset,
 * then nextName steps through it until NULL, when the caller reads again. Names point into the
 * buffer, so the next readBatch overwrites them.
 */
#include "bench/floor/FolderListing.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int openFolder(const char* path) {
    int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        fail(path, errno);
    }
    return folder;
}

int readBatch(int folder, ListingBatch* batch) {
    ssize_t filled = getdents64(folder, batch->buffer, kListingBufferBytes);
    if (filled < 0) {
        fail("listing", errno);
    }
    batch->filled = filled;
    batch->offset = 0;
    return filled > 0;
}

const char* nextName(ListingBatch* batch) {
    while (batch->offset < batch->filled) {
        const struct dirent64* record = (const struct dirent64*)(batch->buffer + batch->offset);
        /* Moves on before the name is checked, so skipping "." or ".." cannot loop on one record. */
        batch->offset += record->d_reclen;
        const char* name = record->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        return name;
    }
    return NULL;
}

int isPurgeableName(const char* name) {
    /* 15 is the prefix's length. */
    return strncmp(name, "telegram-cloud-", 15) == 0;
}

void fail(const char* what, int error) {
    fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what, strerror(error));
    exit(1);
}
