#pragma once
// Stands in for the platform's atomic file replacement (the one its user defaults and property-list
// writes use). A file is replaced so that a crash, a full disk or a failed write at any moment
// leaves either the complete old file or the complete new one: the bytes go to a temporary file in
// the same folder (same file system, so the rename is atomic), which is flushed to the disk
// (fsync), renamed over the target, and then the folder itself is flushed so that the rename
// survives a power loss. A failure removes the temporary file and leaves the target untouched.
//
// Threads: any thread; two writers of the same path at once each win or lose whole.
#include <cstddef>
#include <sys/types.h>

// The system calls the write goes through; tests replace them to fail part-way or to stop the
// process in the middle of a write.
struct AtomicFileWriteOps
{
    ssize_t (*write)(int descriptor, const void* data, size_t size);
    int (*fsync)(int descriptor);
    int (*rename)(const char* from, const char* to);
};

// Null restores the real system calls. Not thread-safe: set it before writers run.
void SetAtomicFileWriteOps(const AtomicFileWriteOps* ops);

// Who may read the file written: Private keeps it to its owner (0600: stores, saves, preferences);
// Shared gives it the permissions a newly created file gets under the process's umask (saved images).
enum class AtomicFileAccess
{
    Private,
    Shared,
};

// Replaces the file at path with the bytes. False, with an error entry naming the path and the
// failed step, when any step fails; the previous file is then intact, and error (when given) holds the
// step's system error number.
bool WriteFileAtomically(const char* path, const void* data, size_t size, int* error = nullptr,
                         AtomicFileAccess access = AtomicFileAccess::Private);

// The temporary files a write makes are named "<path>.tmp-XXXXXX"; readers skip them, and a stale
// one left by a crash is only ever garbage, never the store.
constexpr const char* kAtomicWriteTempSuffix = ".tmp-";
