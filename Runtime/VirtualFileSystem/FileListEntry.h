#pragma once
// One item found by a directory enumeration, and the list enumerations append to. Records never
// move once appended (the list grows in blocks of 32), so callers may keep references into it.
#include "Runtime/Utilities/dynamic_block_array.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <cstdint>

struct FileListEntry
{
    // Full path of the item, NUL-terminated; same capacity as a FileEntry's path.
    char path[FileEntry::kPathCapacity] = {};
    int64_t lastModified = 0; // date-time ticks (100 ns since 0001-01-01); 0 when unknown
    bool isDirectory = false;
    bool isSymbolicLink = false;
    bool isHidden = false; // the name begins with "."
};

// Construct with kMemDynamicArray.
using FileList = dynamic_block_array<FileListEntry, 32>;
