// kelvane-floor-automatic-purge FOLDER: the least work an automatic purge pass over one folder
// needs. It lists the folder through one buffer (getdents64), asks every entry for its size with
// one fstatat relative to the folder and keeps the purgeable names, one after another in one
// growing block; when the total has reached the default cache limit it removes each of them
// with one unlinkat. One thread. Prints total_bytes, removed and failed.

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/floor/FolderListing.h"

static const uint64_t kDefaultCacheLimit = 104857600;

// Names stored back to back, each ending with its NUL.
typedef struct {
    char* bytes;
    size_t used;
    size_t capacity;
} NameStore;

static void keepName(NameStore* store, const char* name) {
    const size_t length = strlen(name) + 1;
    if (store->used + length > store->capacity) {
        store->capacity = store->capacity ? store->capacity * 2 : kListingBufferBytes;
        store->bytes = realloc(store->bytes, store->capacity);
        if (store->bytes == NULL) {
            fail("name store", ENOMEM);
        }
    }
    memcpy(store->bytes + store->used, name, length);
    store->used += length;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const int folder = openFolder(argv[1]);
    ListingBatch batch = {.buffer = malloc(kListingBufferBytes)};
    if (batch.buffer == NULL) {
        fail("listing buffer", ENOMEM);
    }
    NameStore purgeable = {0};
    uint64_t total = 0;
    uint64_t failed = 0;
    while (readBatch(folder, &batch)) {
        for (const char* name; (name = nextName(&batch)) != NULL;) {
            struct stat status;
            if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                ++failed;
                continue;
            }
            total += (uint64_t)status.st_size;
            if (isPurgeableName(name)) {
                keepName(&purgeable, name);
            }
        }
    }
    uint64_t removed = 0;
    if (total >= kDefaultCacheLimit) {
        for (size_t offset = 0; offset < purgeable.used;) {
            const char* name = purgeable.bytes + offset;
            offset += strlen(name) + 1;
            if (unlinkat(folder, name, 0) == 0) {
                ++removed;
            } else {
                ++failed;
            }
        }
    }
    printf("total_bytes=%llu\nremoved=%llu\nfailed=%llu\n", (unsigned long long)total,
           (unsigned long long)removed, (unsigned long long)failed);
    return failed == 0 ? 0 : 1;
}
