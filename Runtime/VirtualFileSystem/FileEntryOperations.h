#pragma once
// Operations on entries that are not one handler's business. Free functions; any thread.
#include "Runtime/VirtualFileSystem/FileSystemConstants.h"

class FileAccessor;
class FileEntry;

// The handler's Lock. On success with an accessor given, the accessor takes over the entry with
// its open handle, so the file stays open (and locked) until the accessor closes it.
bool LockEntry(FileEntry& entry, FileLockKind kind, FileAccessor* accessor);

// The text after the last "/", else after the last "\", else the whole path. Null stays null.
const char* FileNameOfPath(const char* path);
