// kelvane-floor-manual-purge [-l LOG] [-r REMOVERS] FOLDER: the least work a manual purge of one
// folder needs. It lists the folder through one buffer (getdents64) and removes each purgeable
// entry with one unlinkat relative to the folder. With -l it also appends a line naming each
// removed path to the file LOG the way the diagnostic log appends its lines: open, seek to the
// end, write and close for every line.
//
// Without -r it runs on one thread and removes each purgeable entry of a batch right after
// reading the batch. With -r it first lists the whole folder, keeping the purgeable names, then
// REMOVERS threads remove them, 1,024 at a time, while the calling thread, the one logger,
// appends the lines of each finished chunk in listing order.
//
// Prints removed and failed.

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "bench/floor/FolderListing.h"

enum { kMostRemovers = 64, kChunkNames = 1024 };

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

typedef struct {
    uint64_t removed;
    uint64_t failed;
} Tally;

static Tally purgeWhileListing(int folder, const char* folderPath, DeletionLog* log) {
    ListingBatch batch = {.buffer = malloc(kListingBufferBytes)};
    if (batch.buffer == NULL) {
        fail("listing buffer", ENOMEM);
    }
    Tally tally = {0};
    while (readBatch(folder, &batch)) {
        for (const char* name; (name = nextName(&batch)) != NULL;) {
            if (!isPurgeableName(name)) {
                continue;
            }
            if (unlinkat(folder, name, 0) != 0) {
                ++tally.failed;
                continue;
            }
            ++tally.removed;
            if (log->path != NULL) {
                appendLine(log, folderPath, name);
            }
        }
    }
    free(batch.buffer);
    return tally;
}

// The purgeable names back to back, each ending with its NUL, and where each starts.
typedef struct {
    char* bytes;
    size_t used;
    size_t capacity;
    size_t* starts;
    size_t count;
    size_t startsCapacity;
} NameList;

static void* grow(void* block, size_t* capacity, size_t needed, size_t unit) {
    if (needed <= *capacity) {
        return block;
    }
    while (*capacity < needed) {
        *capacity = *capacity ? *capacity * 2 : 4096;
    }
    block = realloc(block, *capacity * unit);
    if (block == NULL) {
        fail("name list", ENOMEM);
    }
    return block;
}

static void keepName(NameList* list, const char* name) {
    const size_t length = strlen(name) + 1;
    list->bytes = grow(list->bytes, &list->capacity, list->used + length, 1);
    list->starts = grow(list->starts, &list->startsCapacity, list->count + 1, sizeof(size_t));
    memcpy(list->bytes + list->used, name, length);
    list->starts[list->count++] = list->used;
    list->used += length;
}

typedef struct {
    int folder;
    const NameList* names;
    unsigned char* failed;  // per name: the removal failed
    size_t chunks;
    pthread_mutex_t mutex;
    pthread_cond_t chunkDone;
    size_t nextChunk;
    unsigned char* done;  // per chunk, under the mutex
} Removals;

static void* removeChunks(void* argument) {
    Removals* removals = argument;
    for (;;) {
        pthread_mutex_lock(&removals->mutex);
        const size_t chunk = removals->nextChunk++;
        pthread_mutex_unlock(&removals->mutex);
        if (chunk >= removals->chunks) {
            return NULL;
        }
        const size_t first = chunk * kChunkNames;
        const size_t end = first + kChunkNames < removals->names->count ? first + kChunkNames
                                                                        : removals->names->count;
        for (size_t index = first; index < end; ++index) {
            const char* name = removals->names->bytes + removals->names->starts[index];
            removals->failed[index] = unlinkat(removals->folder, name, 0) != 0;
        }
        pthread_mutex_lock(&removals->mutex);
        removals->done[chunk] = 1;
        pthread_cond_broadcast(&removals->chunkDone);
        pthread_mutex_unlock(&removals->mutex);
    }
}

static Tally purgeWithRemovers(int folder, const char* folderPath, DeletionLog* log,
                               long removerCount) {
    NameList names = {0};
    ListingBatch batch = {.buffer = malloc(kListingBufferBytes)};
    if (batch.buffer == NULL) {
        fail("listing buffer", ENOMEM);
    }
    while (readBatch(folder, &batch)) {
        for (const char* name; (name = nextName(&batch)) != NULL;) {
            if (isPurgeableName(name)) {
                keepName(&names, name);
            }
        }
    }
    free(batch.buffer);
    Removals removals = {.folder = folder, .names = &names};
    removals.chunks = (names.count + kChunkNames - 1) / kChunkNames;
    removals.failed = calloc(names.count + 1, 1);
    removals.done = calloc(removals.chunks + 1, 1);
    if (removals.failed == NULL || removals.done == NULL) {
        fail("removal outcomes", ENOMEM);
    }
    pthread_mutex_init(&removals.mutex, NULL);
    pthread_cond_init(&removals.chunkDone, NULL);
    pthread_t threads[kMostRemovers];
    for (long index = 0; index < removerCount; ++index) {
        int error = pthread_create(&threads[index], NULL, removeChunks, &removals);
        if (error != 0) {
            fail("starting a remover", error);
        }
    }
    Tally tally = {0};
    for (size_t chunk = 0; chunk < removals.chunks; ++chunk) {
        pthread_mutex_lock(&removals.mutex);
        while (!removals.done[chunk]) {
            pthread_cond_wait(&removals.chunkDone, &removals.mutex);
        }
        pthread_mutex_unlock(&removals.mutex);
        const size_t first = chunk * kChunkNames;
        const size_t end = first + kChunkNames < names.count ? first + kChunkNames : names.count;
        for (size_t index = first; index < end; ++index) {
            if (removals.failed[index]) {
                ++tally.failed;
                continue;
            }
            ++tally.removed;
            if (log->path != NULL) {
                appendLine(log, folderPath, names.bytes + names.starts[index]);
            }
        }
    }
    for (long index = 0; index < removerCount; ++index) {
        pthread_join(threads[index], NULL);
    }
    return tally;
}

int main(int argc, char** argv) {
    DeletionLog log = {.second = -1};
    long removerCount = 0;
    for (int option; (option = getopt(argc, argv, "l:r:")) != -1;) {
        char* end = NULL;
        if (option == 'l') {
            log.path = optarg;
        } else if (option != 'r' || (removerCount = strtol(optarg, &end, 10)) < 1 ||
                   removerCount > kMostRemovers || *end != '\0') {
            optind = argc + 1;
            break;
        }
    }
    if (optind != argc - 1) {
        fprintf(stderr, "usage: %s [-l LOG] [-r REMOVERS (1 to %d)] FOLDER\n", argv[0],
                kMostRemovers);
        return 2;
    }
    const char* folderPath = argv[optind];
    const int folder = openFolder(folderPath);
    const Tally tally = removerCount > 0 ? purgeWithRemovers(folder, folderPath, &log, removerCount)
                                         : purgeWhileListing(folder, folderPath, &log);
    printf("removed=%llu\nfailed=%llu\n", (unsigned long long)tally.removed,
           (unsigned long long)tally.failed);
    return tally.failed == 0 ? 0 : 1;
}
