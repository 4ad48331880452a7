#pragma once

// Lists a folder the least costly way: getdents64 into one buffer that every batch reuses, the
// names of each batch walked in place. "." and ".." are skipped.

#include <stddef.h>

enum { kListingBufferBytes = 256 * 1024 };

// One batch of a folder's listing, as getdents64 filled it in.
typedef struct {
    char* buffer;
    long filled;
    long offset;
} ListingBatch;

// Opens the folder at `path` for listing and for calls relative to it; ends the program with a
// message when it cannot.
int openFolder(const char* path);

// Reads the next batch of `folder` into `batch->buffer` (kListingBufferBytes long). Gives 0 at
// the end of the listing, else 1; ends the program with a message when the listing fails.
int readBatch(int folder, ListingBatch* batch);

// The next name of the batch, or NULL when the batch is used up.
const char* nextName(ListingBatch* batch);

// Whether a media entry's name marks it purgeable.
int isPurgeableName(const char* name);

// Ends the program with "PROGRAM: WHAT: the error's text" for the error number `error`.
void fail(const char* what, int error);
