#pragma once
// The reason a file-system operation failed, left in the FileEntry's last error. The values are
// fixed: callers compare against them and they cross handler boundaries unchanged.
#include <cstdint>

enum class FileSystemError : uint32_t
{
    None = 0,
    NotFound = 1,         // local: ENOENT
    AlreadyExists = 7,    // local: EEXIST; memory: creating a directory that exists
    AccessDenied = 9,     // local: EPERM, EACCES
    DifferentDevice = 10, // local: EXDEV; copy or move between different handlers or accessors
    Failed = 14,          // local: every other system error; memory: an open that failed
    NotSupported = 15,    // the handler does not provide the operation
};
