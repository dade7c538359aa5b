#pragma once
// The process's file-system current directory: the folder against which the local handler makes
// relative paths absolute (ToAbsolutePath). It is the engine's own and independent of the
// operating system's working directory, which stays untouched; empty at start. Any thread: the
// buffer is guarded by a lock and read as a copy.
#include "Runtime/Core/Containers/String.h"

// Capacity of the directory buffer, terminator included (that of a FileEntry's path).
constexpr size_t kCurrentDirectoryCapacity = 1040;

// Stores path and returns the previous value. A path longer than kCurrentDirectoryCapacity - 1
// characters is refused and the directory stays as it was: a cut folder would send relative paths
// into a different folder.
core::string SetFileSystemCurrentDirectory(const char* path);
core::string GetFileSystemCurrentDirectory();
