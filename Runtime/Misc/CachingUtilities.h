#pragma once
// File helpers of the download cache: moving a finished file into place, creating cache folders,
// and the wall-clock seconds the cache stamps its entries with.
//
// Threads: any thread; folder creation is serialised by a process-wide mutex.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// Replaces the destination (a file or a folder) by the source. False when the destination cannot
// be deleted (nothing moved), or, with an error naming both paths, when it reappeared or the move
// failed. A moved file loses its backup flag.
bool MoveCacheFile(const char* source, const char* destination);
// The path when it exists or could be created with its parents; otherwise empty.
core::string EnsureDirectoryExists(const char* path);
// Seconds since 1970.
int64_t GetCurrentTimeSeconds();
