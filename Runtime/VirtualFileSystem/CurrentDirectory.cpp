/*
 * Keeps one process-wide directory string in a fixed buffer, swapped under an exclusive lock and
 * copied out under a shared one.
 */
#include "Runtime/VirtualFileSystem/CurrentDirectory.h"

#include "Runtime/ThreadPrimitives/SpinLock.h"

#include <cstring>

namespace CurrentDirectoryDetail
{
// Constant-initialised, so it is usable from static initialisers of other files.
char s_CurrentDirectory[kCurrentDirectoryCapacity] = {};
SpinLock s_Lock;
} // namespace CurrentDirectoryDetail

core::string SetFileSystemCurrentDirectory(const char* path)
{
    if (path == nullptr)
        path = "";
    const size_t length = strlen(path);
    SpinLock::AutoLock lock(CurrentDirectoryDetail::s_Lock);
    // Copied before the overwrite and under the same lock, so no other thread's change can slip in
    // between.
    core::string previous(CurrentDirectoryDetail::s_CurrentDirectory, kMemString);
    // 1039 characters plus the terminator just fit; 1040 are refused.
    if (length < kCurrentDirectoryCapacity)
        memcpy(CurrentDirectoryDetail::s_CurrentDirectory, path, length + 1);
    return previous;
}

core::string GetFileSystemCurrentDirectory()
{
    SpinLock::AutoLockShared lock(CurrentDirectoryDetail::s_Lock);
    return core::string(CurrentDirectoryDetail::s_CurrentDirectory, kMemString);
}
