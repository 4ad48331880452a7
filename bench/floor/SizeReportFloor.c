// kelvane-floor-size-report [-t WORKERS | -p WORKERS] FOLDER: the least work a size report of one
// folder needs. Every entry is asked for its size with one fstatat relative to the folder; the
// folder is listed with getdents64. The two options share the work out in two ways:
//
//   -t  each worker takes the folder's next listing batch into its own buffer (getdents64 on the
//       shared descriptor, one worker at a time) and measures all of it, adding to a total of
//       its own. One worker is the calling thread alone.
//   -p  the calling thread only lists: it reads batch after batch into a ring of buffers while
//       WORKERS threads measure the batches listed before, 64 entries at a time, so that the
//       next batch is read while the one before is measured.
//
// Prints total_bytes and failed (entries whose size could not be read).

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/floor/FolderListing.h"

enum { kMostWorkers = 64 };

typedef struct {
    uint64_t total;
    uint64_t failed;
} Tally;

static void measureName(int folder, const char* name, Tally* tally) {
    struct stat status;
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        tally->total += (uint64_t)status.st_size;
    } else {
        ++tally->failed;
    }
}

// -t: the workers take turns at listing.

typedef struct {
    int folder;
    pthread_mutex_t* listing;
    Tally tally;
} BatchWorker;

static void* measureBatches(void* argument) {
    BatchWorker* worker = argument;
    ListingBatch batch = {.buffer = malloc(kListingBufferBytes)};
    if (batch.buffer == NULL) {
        fail("listing buffer", ENOMEM);
    }
    for (;;) {
        pthread_mutex_lock(worker->listing);
        int more = readBatch(worker->folder, &batch);
        pthread_mutex_unlock(worker->listing);
        if (!more) {
            break;
        }
        for (const char* name; (name = nextName(&batch)) != NULL;) {
            measureName(worker->folder, name, &worker->tally);
        }
    }
    free(batch.buffer);
    return NULL;
}

// -p: one lister, the workers measure.

enum { kRingBatches = 4, kChunkNames = 64, kMostNamesPerBatch = kListingBufferBytes / 24 };

// One listed batch: its buffer and where each of its names starts.
typedef struct {
    ListingBatch batch;
    const char* names[kMostNamesPerBatch];
    int count;
    int nextChunk;  // the next chunk a worker takes
    int chunksDone;
} RingSlot;

typedef struct {
    int folder;
    pthread_mutex_t mutex;
    pthread_cond_t changed;
    RingSlot slots[kRingBatches];
    long listed;    // batches listed so far; batch k is in slot k % kRingBatches
    long measured;  // batches before this one are measured and their slots free
    int listingEnded;
} Ring;

typedef struct {
    Ring* ring;
    Tally tally;
} ChunkWorker;

static void* measureChunks(void* argument) {
    ChunkWorker* worker = argument;
    Ring* ring = worker->ring;
    pthread_mutex_lock(&ring->mutex);
    for (long batch = 0;;) {
        // A batch before `measured` is done, and its slot may hold a later one by now.
        if (batch < ring->measured) {
            batch = ring->measured;
        }
        while (batch < ring->listed && ring->slots[batch % kRingBatches].nextChunk * kChunkNames >=
                                           ring->slots[batch % kRingBatches].count) {
            ++batch;
        }
        if (batch == ring->listed) {
            if (ring->listingEnded) {
                break;
            }
            pthread_cond_wait(&ring->changed, &ring->mutex);
            continue;
        }
        RingSlot* slot = &ring->slots[batch % kRingBatches];
        const int first = slot->nextChunk++ * kChunkNames;
        const int end = first + kChunkNames < slot->count ? first + kChunkNames : slot->count;
        pthread_mutex_unlock(&ring->mutex);
        for (int index = first; index < end; ++index) {
            measureName(ring->folder, slot->names[index], &worker->tally);
        }
        pthread_mutex_lock(&ring->mutex);
        if (++slot->chunksDone * kChunkNames >= slot->count) {
            // Slots free up in listing order, as the lister reuses them.
            while (ring->measured < ring->listed &&
                   ring->slots[ring->measured % kRingBatches].chunksDone * kChunkNames >=
                       ring->slots[ring->measured % kRingBatches].count) {
                ++ring->measured;
            }
            pthread_cond_broadcast(&ring->changed);
        }
    }
    pthread_mutex_unlock(&ring->mutex);
    return NULL;
}

static void listIntoRing(Ring* ring) {
    for (;;) {
        pthread_mutex_lock(&ring->mutex);
        while (ring->listed - ring->measured == kRingBatches) {
            pthread_cond_wait(&ring->changed, &ring->mutex);
        }
        RingSlot* slot = &ring->slots[ring->listed % kRingBatches];
        pthread_mutex_unlock(&ring->mutex);
        // The slot is free: no worker looks at it until it is published below.
        const int more = readBatch(ring->folder, &slot->batch);
        slot->count = 0;
        for (const char* name; more && (name = nextName(&slot->batch)) != NULL;) {
            slot->names[slot->count++] = name;
        }
        slot->nextChunk = 0;
        slot->chunksDone = 0;
        pthread_mutex_lock(&ring->mutex);
        if (!more) {
            ring->listingEnded = 1;
        } else if (slot->count > 0) {
            ++ring->listed;
        }
        pthread_cond_broadcast(&ring->changed);
        pthread_mutex_unlock(&ring->mutex);
        if (!more) {
            return;
        }
    }
}

static Tally measurePipelined(int folder, long workerCount) {
    static Ring ring;
    ring.folder = folder;
    pthread_mutex_init(&ring.mutex, NULL);
    pthread_cond_init(&ring.changed, NULL);
    for (int slot = 0; slot < kRingBatches; ++slot) {
        ring.slots[slot].batch.buffer = malloc(kListingBufferBytes);
        if (ring.slots[slot].batch.buffer == NULL) {
            fail("listing buffer", ENOMEM);
        }
    }
    ChunkWorker workers[kMostWorkers];
    pthread_t threads[kMostWorkers];
    for (long index = 0; index < workerCount; ++index) {
        workers[index] = (ChunkWorker){.ring = &ring};
        int error = pthread_create(&threads[index], NULL, measureChunks, &workers[index]);
        if (error != 0) {
            fail("starting a worker", error);
        }
    }
    listIntoRing(&ring);
    Tally tally = {0};
    for (long index = 0; index < workerCount; ++index) {
        pthread_join(threads[index], NULL);
        tally.total += workers[index].tally.total;
        tally.failed += workers[index].tally.failed;
    }
    return tally;
}

static Tally measureTakingTurns(int folder, long workerCount) {
    pthread_mutex_t listing = PTHREAD_MUTEX_INITIALIZER;
    BatchWorker workers[kMostWorkers];
    pthread_t threads[kMostWorkers];
    for (long index = 0; index < workerCount; ++index) {
        workers[index] = (BatchWorker){.folder = folder, .listing = &listing};
    }
    for (long index = 1; index < workerCount; ++index) {
        int error = pthread_create(&threads[index], NULL, measureBatches, &workers[index]);
        if (error != 0) {
            fail("starting a worker", error);
        }
    }
    measureBatches(&workers[0]);
    Tally tally = workers[0].tally;
    for (long index = 1; index < workerCount; ++index) {
        pthread_join(threads[index], NULL);
        tally.total += workers[index].tally.total;
        tally.failed += workers[index].tally.failed;
    }
    return tally;
}

int main(int argc, char** argv) {
    long workerCount = 1;
    int pipelined = 0;
    for (int option; (option = getopt(argc, argv, "t:p:")) != -1;) {
        char* end = NULL;
        if ((option != 't' && option != 'p') || (workerCount = strtol(optarg, &end, 10)) < 1 ||
            workerCount > kMostWorkers || *end != '\0') {
            optind = argc + 1;
            break;
        }
        pipelined = option == 'p';
    }
    if (optind != argc - 1) {
        fprintf(stderr, "usage: %s [-t WORKERS | -p WORKERS] (1 to %d) FOLDER\n", argv[0],
                kMostWorkers);
        return 2;
    }
    const int folder = openFolder(argv[optind]);
    const Tally tally =
        pipelined ? measurePipelined(folder, workerCount) : measureTakingTurns(folder, workerCount);
    printf("total_bytes=%llu\nfailed=%llu\n", (unsigned long long)tally.total,
           (unsigned long long)tally.failed);
    return tally.failed == 0 ? 0 : 1;
}
