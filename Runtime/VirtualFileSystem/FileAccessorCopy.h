#pragma once
// Copies everything a reader accessor holds into a writer accessor, in 64 KB chunks through a
// temporary buffer. On failure the error of the side that failed is left in its entry.
#include <cstdint>

class FileAccessor;
class FileEntry;

bool CopyAccessorContents(FileAccessor& reader, FileAccessor& writer, FileEntry& source, FileEntry& destination);
