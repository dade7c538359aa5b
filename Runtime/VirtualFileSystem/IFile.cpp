/*
 * Builds an adapter on the heap and leaves it to the returned entry, so it outlives this call
 * until Close destroys it.
 */
#include "Runtime/VirtualFileSystem/IFile.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"

IFile::~IFile() = default;

FileEntry CreateEntryForFile(MemLabelId label, IFile* file, bool ownsFile)
{
    IFileAdapter* adapter = QUARN_NEW_ARGS(IFileAdapter, label, file, label, ownsFile);
    FileEntry entry;
    entry.SetAccessor(adapter);
    return entry;
}
