// kelvane-floor-size-report [-t WORKERS] FOLDER: the least work a size report of one folder
// needs. Each worker takes the folder's next listing batch into its own buffer (getdents64 on
// the shared descriptor, one worker at a time) and asks every entry of it for its size with
// one fstatat relative to the folder, adding to a total of its own. One worker is the calling
// thread alone. Prints total_bytes and failed (entries whose size could not be read).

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
    int folder;
    pthread_mutex_t* listing;
    uint64_t total;
    uint64_t failed;
} Worker;

static void* measure(void* argument) {
    Worker* worker = argument;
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
            struct stat status;
            if (fstatat(worker->folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                worker->total += (uint64_t)status.st_size;
            } else {
                ++worker->failed;
            }
        }
    }
    free(batch.buffer);
    return NULL;
}

int main(int argc, char** argv) {
    long workerCount = 1;
    for (int option; (option = getopt(argc, argv, "t:")) != -1;) {
        char* end = NULL;
        if (option != 't' || (workerCount = strtol(optarg, &end, 10)) < 1 ||
            workerCount > kMostWorkers || *end != '\0') {
            optind = argc + 1;
            break;
        }
    }
    if (optind != argc - 1) {
        fprintf(stderr, "usage: %s [-t WORKERS (1 to %d)] FOLDER\n", argv[0], kMostWorkers);
        return 2;
    }
    pthread_mutex_t listing = PTHREAD_MUTEX_INITIALIZER;
    Worker workers[kMostWorkers];
    pthread_t threads[kMostWorkers];
    const int folder = openFolder(argv[optind]);
    for (long index = 0; index < workerCount; ++index) {
        workers[index] = (Worker){.folder = folder, .listing = &listing};
    }
    for (long index = 1; index < workerCount; ++index) {
        int error = pthread_create(&threads[index], NULL, measure, &workers[index]);
        if (error != 0) {
            fail("starting a worker", error);
        }
    }
    measure(&workers[0]);
    uint64_t total = workers[0].total;
    uint64_t failed = workers[0].failed;
    for (long index = 1; index < workerCount; ++index) {
        pthread_join(threads[index], NULL);
        total += workers[index].total;
        failed += workers[index].failed;
    }
    printf("total_bytes=%llu\nfailed=%llu\n", (unsigned long long)total,
           (unsigned long long)failed);
    return failed == 0 ? 0 : 1;
}
