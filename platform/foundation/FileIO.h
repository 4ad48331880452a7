#pragma once

// Whole reads and writes on an open file descriptor, retried across signals.

#include <string>
#include <string_view>

// Writes every byte of `data`. Gives 0, or the error number of the write that failed (ENOSPC
// when the file takes nothing more).
int writeAll(int fd, std::string_view data);

// Appends everything left to read to `content`. Gives 0, or the error number of a failed read.
int readAll(int fd, std::string& content);
