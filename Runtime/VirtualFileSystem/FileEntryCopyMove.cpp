#include "Runtime/VirtualFileSystem/FileEntryCopyMove.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileAccessorCopy.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileEntryOperations.h"
#include "Runtime/VirtualFileSystem/FileListEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <algorithm>

namespace FileEntryCopyMoveDetail
{
// Large enough to keep the handler calls few, small enough for the temporary allocator.

// The attribute pair a move's backup gets: excluded from the device's backup, bit 1 cleared.
constexpr uint32_t kBackupFlagsMask = 11;
constexpr uint32_t kBackupFlagsValue = 3;

// Served by the same handler through the same accessor, so that handler can copy or rename.
inline bool ServedAlike(const FileEntry& a, const FileEntry& b)
{
    return a.GetHandler() != nullptr && a.GetHandler() == b.GetHandler() && a.GetAccessor() == b.GetAccessor();
}

// The handler cannot do it itself; copying can.
inline bool CallsForCopy(FileSystemError error)
{
    return error == FileSystemError::DifferentDevice || error == FileSystemError::NotSupported;
}

// Removes what a failed move left at the destination. Nothing there is nothing to clean up: a
// copy that failed before it created anything must not report a clean-up failure.
bool CleanUpDestination(FileEntry& destination, bool recursive)
{
    FileSystemHandler* handler = destination.GetHandler();
    if (handler == nullptr)
        return false;
    if (!handler->Exists(destination))
        return true;
    return handler->Delete(destination, recursive);
}

void LogCleanupFailure(const FileEntry& source, const FileEntry& destination)
{
    const core::string message =
        Format("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.", source.GetPath(),
               destination.GetPath());
    LogWithMode(kModeError, message.c_str(), __FILE__, __LINE__);
}

void LogBackupDeleteFailure(const FileEntry& source, const FileEntry& destination)
{
    const core::string message = Format("Unable to delete backup after file move operation from '%s' to '%s'.",
                                        source.GetPath(), destination.GetPath());
    LogWithMode(kModeError, message.c_str(), __FILE__, __LINE__);
}

// Fatal: the data survives only at the place the message names, and going on could overwrite it.
void LogRollbackFailure(const FileEntry& source, const FileEntry& destination, const char* backupPath)
{
    const core::string message = Format(
        "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'",
        source.GetPath(), destination.GetPath(), backupPath);
    LogWithMode(kModeFatalError, message.c_str(), __FILE__, __LINE__);
}

// Streams a file from one handler to another.
bool StreamCopy(FileEntry& source, FileEntry& destination)
{
    FileAccessor reader;
    if (!reader.Open(source, FileOpenMode::Read))
    {
        source.SetLastError(reader.GetEntry().GetLastError());
        return false;
    }
    FileAccessor writer;
    if (!writer.Open(destination, FileOpenMode::Write))
    {
        destination.SetLastError(writer.GetEntry().GetLastError());
        return false;
    }

    bool ok = CopyAccessorContents(reader, writer, source, destination);
    if (!writer.Close())
    {
        destination.SetLastError(writer.GetEntry().GetLastError());
        ok = false;
    }
    return ok;
}

// The source has been copied to the destination (or the copy failed): remove the source, or
// undo the copy.
bool MoveByCopy(FileEntry& source, FileEntry& destination, uint32_t options)
{
    if (!CopyEntry(source, destination, options))
    {
        if (!CleanUpDestination(destination, true))
            LogCleanupFailure(source, destination);
        return false;
    }

    FileSystemHandler* sourceHandler = source.GetHandler();
    if (sourceHandler != nullptr && sourceHandler->IsDirectory(source))
    {
        // Renamed aside first, so the tree is never half deleted under its own name.
        FileEntry temporary(AppendPathNameExtension(source.GetPath(), "tmp"));
        FileEntry* doomed = &temporary;
        if (!ServedAlike(temporary, source))
        {
            source.SetLastError(FileSystemError::DifferentDevice);
            doomed = &source;
        }
        else
        {
            // A handler that fails without a reason must not be read as one that cannot rename.
            source.SetLastError(FileSystemError::None);
            if (!sourceHandler->Move(source, temporary))
            {
                if (!CallsForCopy(source.GetLastError()))
                {
                    if (!CleanUpDestination(destination, true))
                        LogCleanupFailure(source, destination);
                    return false;
                }
                doomed = &source;
            }
        }
        if (doomed->GetHandler()->Delete(*doomed, true))
            return true;
        source.SetLastError(doomed->GetLastError());
        if (!CopyEntry(destination, source, FileCopyOptions::KeepExisting))
            LogRollbackFailure(source, destination, destination.GetPath());
        return false;
    }

    if (sourceHandler != nullptr && sourceHandler->Delete(source, false))
        return true;
    if (CleanUpDestination(destination, false))
        return false;
    LogCleanupFailure(source, destination);
    return false;
}
} // namespace FileEntryCopyMoveDetail

bool CopyEntry(FileEntry& source, FileEntry& destination, uint32_t options)
{
    using namespace FileEntryCopyMoveDetail;
    FileSystemHandler* from = source.GetHandler();
    FileSystemHandler* to = destination.GetHandler();
    if (from == nullptr || to == nullptr)
        return false;

    if (options & FileCopyOptions::ReplaceExisting)
        to->Delete(destination, true);

    if (from->IsDirectory(source))
    {
        FileList children(kMemTempAlloc);
        uint64_t unusedTotal = 0;
        from->Enumerate(source.GetPath(), children, false, unusedTotal, kEnumerateAll);
        to->CreateDirectory(destination);
        for (size_t i = 0; i < children.size(); ++i)
        {
            const char* childPath = children[i].path;
            FileEntry child(childPath);
            FileEntry childDestination(AppendPathName(destination.GetPath(), FileNameOfPath(childPath)));
            if (!CopyEntry(child, childDestination, options))
                return false;
        }
        return true;
    }

    if ((options & FileCopyOptions::KeepExisting) && destination.Exists())
        return true;
    if (ServedAlike(source, destination))
        return from->Copy(source, destination);
    return StreamCopy(source, destination);
}

bool MoveEntry(FileEntry& source, FileEntry& destination, uint32_t options)
{
    using namespace FileEntryCopyMoveDetail;
    if (ServedAlike(source, destination))
    {
        if (source.GetHandler()->Move(source, destination))
            return true;
        if (!CallsForCopy(source.GetLastError()))
            return false;
    }
    else
        source.SetLastError(FileSystemError::DifferentDevice);

    // Nothing to move: stop before the destination is backed up, overwritten or cleaned away.
    if (source.GetHandler() == nullptr || !source.GetHandler()->Exists(source))
    {
        source.SetLastError(FileSystemError::NotFound);
        return false;
    }

    // A file open for writing, on either side, is neither moved away nor replaced: the writer's
    // later writes would be reported written but lost with the data, and a copy refused for it
    // would have its clean-up delete a destination still in use.
    FileSystemHandler* destinationHandler = destination.GetHandler();
    if (source.GetHandler()->IsLocked(source) ||
        (destinationHandler != nullptr && destinationHandler->IsLocked(destination)))
    {
        destination.SetLastError(FileSystemError::AccessDenied);
        return false;
    }

    FileEntry backup;
    bool backedUp = false;
    if ((options & (FileCopyOptions::ReplaceExisting | FileCopyOptions::BackupExisting)) ==
            FileCopyOptions::BackupExisting &&
        destinationHandler != nullptr && destinationHandler->Exists(destination))
    {
        backup.SetPath(AppendPathNameExtension(destination.GetPath(), "bak").c_str());
        if (!ServedAlike(backup, destination))
        {
            destination.SetLastError(FileSystemError::DifferentDevice);
            return false;
        }
        if (!destinationHandler->Move(destination, backup))
            return false;
        backup.GetHandler()->SetFlags(backup, kBackupFlagsMask, kBackupFlagsValue);
        backedUp = true;
    }

    // A file cannot be copied over a directory nor a directory over a file; the failed copy's
    // clean-up would then delete what already stood at the destination, which nobody asked to
    // replace.
    if (!backedUp && !(options & FileCopyOptions::ReplaceExisting) && destinationHandler != nullptr &&
        destinationHandler->Exists(destination) &&
        destinationHandler->IsDirectory(destination) != source.GetHandler()->IsDirectory(source))
    {
        destination.SetLastError(FileSystemError::AlreadyExists);
        return false;
    }

    if (MoveByCopy(source, destination, options))
    {
        if (backedUp && !backup.GetHandler()->Delete(backup, true))
            LogBackupDeleteFailure(source, destination);
        return true;
    }

    if (backedUp)
    {
        bool restored = false;
        if (ServedAlike(backup, destination))
            restored = backup.GetHandler()->Move(backup, destination);
        else
            backup.SetLastError(FileSystemError::DifferentDevice);
        if (!restored)
            LogRollbackFailure(source, destination, backup.GetPath());
    }
    return false;
}
