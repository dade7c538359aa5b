/*
 * Moves finished cache files into place, creates folders on demand and reads the wall clock. A
 * move keeps a fixed order: clear the destination, create its parent, check the destination again,
 * move, then change the file flags. No state lasts between calls except the mutex that
 * EnsureDirectoryExists takes.
 */
#include "Runtime/Misc/CachingUtilities.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <ctime>

namespace CachingUtilitiesLocal
{
Mutex s_DirectoryLock;
// The file flag that keeps a file out of backups; cached downloads can be fetched again.
constexpr uint32_t kBackupFlag = 1;
} // namespace CachingUtilitiesLocal

bool MoveCacheFile(const char* source, const char* destination)
{
    // An absent destination skips the delete; one that cannot be deleted ends the call before the
    // source is touched.
    if (IsFileOrDirectoryCreated(destination) && !DeleteIfExists(destination, true))
        return false;
    const core::string parent = DeleteLastPathNameComponent(destination);
    if (!parent.empty() && !IsDirectoryCreated(parent.c_str()))
        CreateDirectoryRecursive(parent.c_str());
    // The path may have been recreated since the delete, so it is tested again before the move.
    QUARN_FAIL_RETURN_IF(
        IsFileOrDirectoryCreated(destination), false,
        Format("Unable to move cache file '%s' to '%s': destination exists", source, destination).c_str());
    FileEntry from(source);
    FileEntry to(destination);
    QUARN_FAIL_RETURN_IF(!from.Move(to), false,
                         Format("Unable to move cache file '%s' to '%s': error code - %d", source, destination,
                                static_cast<int>(from.GetLastError()))
                             .c_str());
    SetFileFlags(destination, CachingUtilitiesLocal::kBackupFlag, 0);
    return true;
}

core::string EnsureDirectoryExists(const char* path)
{
    if (IsDirectoryCreated(path))
        return core::string(path);
    // Reached only when the folder was missing, so an existing folder costs no lock.
    Mutex::AutoLock lock(CachingUtilitiesLocal::s_DirectoryLock);
    return CreateDirectoryRecursive(path) ? core::string(path) : core::string();
}

int64_t GetCurrentTimeSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}
