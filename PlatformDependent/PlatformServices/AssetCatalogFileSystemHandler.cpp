/*
 * Serves data assets of the application's catalog as read-only files below a path prefix. Open
 * creates the asset and hangs a record with its length and position on the entry's open handle;
 * reading, seeking and the position work on that record until Close or ReleaseEntry frees it. Size
 * and existence can also be asked of an entry that is not open, by looking up the asset's name.
 * Writing, resizing and listing are refused.
 */
#include "PlatformDependent/PlatformServices/AssetCatalogFileSystemHandler.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "StandIns/Foundation/MainBundle.h"

#include <cstring>

namespace AssetCatalogFileSystemHandlerCpp
{
// Null means that the entry is not open. The cast relies on the handle having been stored by Open
// of this handler.
AssetCatalogFile* RecordOf(FileEntry& entry)
{
    return static_cast<AssetCatalogFile*>(entry.GetOpenHandle());
}

void FreeRecord(AssetCatalogFile* record)
{
    // The asset goes first, since the record holds the pointer to it.
    DataAsset::Destroy(record->m_Asset, kMemFile);
    QUARN_DELETE(record, kMemFile);
}
} // namespace AssetCatalogFileSystemHandlerCpp

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix)
{
    m_Prefix.assign(prefix != nullptr ? prefix : "");
}

AssetCatalogFileSystemHandler::~AssetCatalogFileSystemHandler() = default;

const char* AssetCatalogFileSystemHandler::AssetNameOf(const char* path) const
{
    const char* prefix = m_Prefix.c_str();
    while (*path != '\0' && *prefix != '\0' && *path == *prefix)
    {
        ++path;
        ++prefix;
    }
    while (*path == '/')
        ++path;
    return path;
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, FileOpenMode mode, uint32_t options)
{
    if (mode != FileOpenMode::Read)
    {
        entry.SetLastError(FileSystemError::NotSupported);
        return false;
    }
    // The new asset is made before the old record is touched, so a failed reopen leaves the entry
    // with its earlier record.
    DataAsset* asset = DataAsset::Create(AssetNameOf(entry.GetPath()), kMemFile);
    if (asset == nullptr)
    {
        entry.SetLastError(FileSystemError::NotFound);
        return false;
    }
    // A second open of the same entry replaces the first record rather than leaking it.
    if (AssetCatalogFile* previous = AssetCatalogFileSystemHandlerCpp::RecordOf(entry))
        AssetCatalogFileSystemHandlerCpp::FreeRecord(previous);
    AssetCatalogFile* record = QUARN_NEW(AssetCatalogFile, kMemFile);
    record->m_Asset = asset;
    // The length is taken once; reads and seeks are limited by this copy.
    record->m_Length = asset->GetLength();
    record->m_Position = 0;
    BindEntry(entry);
    entry.SetOpenHandle(record);
    return true;
}

bool AssetCatalogFileSystemHandler::ReadFrom(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                             uint64_t& bytesRead)
{
    AssetCatalogFile* record = AssetCatalogFileSystemHandlerCpp::RecordOf(entry);
    if (record == nullptr || record->m_Asset == nullptr)
        return false;
    uint64_t count = 0;
    // Compares with what is left instead of adding position and size, which could overflow. With a
    // length of 100, 20 bytes at 90 give 10, and a position of 100 or more gives 0.
    if (record->m_Length >= position)
        count = record->m_Length - position < size ? record->m_Length - position : size;
    if (count > 0)
        memcpy(buffer, record->m_Asset->GetData() + position, static_cast<size_t>(count));
    // Reaching the end is not an error: the call succeeds with a short or zero count, so callers
    // must look at bytesRead.
    bytesRead = count;
    // Kept for positioned reads too, so a Read after a ReadAt goes on where the ReadAt ended.
    record->m_Position = position + count;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                           uint64_t& bytesRead)
{
    return ReadFrom(entry, position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    AssetCatalogFile* record = AssetCatalogFileSystemHandlerCpp::RecordOf(entry);
    if (record == nullptr)
        return false;
    return ReadFrom(entry, record->m_Position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                                            uint64_t& bytesWritten)
{
    // Refused without touching bytesWritten or the entry's last error.
    return false;
}

bool AssetCatalogFileSystemHandler::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    AssetCatalogFile* record = AssetCatalogFileSystemHandlerCpp::RecordOf(entry);
    // Closing an entry that is not open, or closing it twice, fails.
    if (record == nullptr)
        return false;
    AssetCatalogFileSystemHandlerCpp::FreeRecord(record);
    entry.SetLastError(FileSystemError::None);
    // Without this the entry would keep a pointer to the freed record, and the next call would use
    // it.
    entry.SetOpenHandle(nullptr);
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin)
{
    AssetCatalogFile* record = AssetCatalogFileSystemHandlerCpp::RecordOf(entry);
    if (record == nullptr || record->m_Asset == nullptr)
        return false;
    // All the sums are unsigned and wrap, so one comparison below catches both directions. At
    // position 10, an offset of -4 gives 6, while -20 wraps to a huge value and is refused.
    uint64_t target;
    switch (origin)
    {
    case FileSeekOrigin::Begin:
        target = static_cast<uint64_t>(offset);
        break;
    case FileSeekOrigin::Current:
        target = record->m_Position + static_cast<uint64_t>(offset);
        break;
    case FileSeekOrigin::End:
        // The offset counts backwards from the end: 10 in a file of 100 bytes gives 90, and a
        // negative offset would lie past the end.
        target = record->m_Length - static_cast<uint64_t>(offset);
        break;
    default:
        // An unknown origin rewinds to the start and counts as success.
        record->m_Position = 0;
        return true;
    }
    // The end itself is a valid target, where reads give 0 bytes. A refused seek leaves the
    // position as it was.
    if (target > record->m_Length)
        return false;
    record->m_Position = target;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::GetPosition(FileEntry& entry)
{
    const AssetCatalogFile* record = AssetCatalogFileSystemHandlerCpp::RecordOf(entry);
    // An entry that is not open gives 0, the same as one at its start.
    return record != nullptr ? record->m_Position : 0;
}

bool AssetCatalogFileSystemHandler::SetSize(FileEntry& entry, uint64_t size)
{
    return false;
}

uint64_t AssetCatalogFileSystemHandler::GetSize(FileEntry& entry)
{
    if (const AssetCatalogFile* record = AssetCatalogFileSystemHandlerCpp::RecordOf(entry))
        return record->m_Length;
    uint64_t length = 0;
    // A missing asset and an empty one both give 0; Exists tells them apart.
    return GetDataAssetLength(AssetNameOf(entry.GetPath()), length) ? length : 0;
}

bool AssetCatalogFileSystemHandler::HandlesPath(const char* path)
{
    // An exact, case-sensitive match of the whole prefix.
    return path != nullptr && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

core::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_Prefix, path != nullptr ? path : "");
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path)
{
    return HandlesPath(path);
}

void AssetCatalogFileSystemHandler::ReleaseEntry(FileEntry& entry)
{
    // Unlike Close, this accepts an entry that is not open and leaves the last error alone.
    if (AssetCatalogFile* record = AssetCatalogFileSystemHandlerCpp::RecordOf(entry))
    {
        AssetCatalogFileSystemHandlerCpp::FreeRecord(record);
        entry.SetOpenHandle(nullptr);
    }
}

bool AssetCatalogFileSystemHandler::GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset,
                                                    uint64_t& size)
{
    // Catalog data has no file and byte range of its own to read directly: the chain asks the next
    // handler.
    entry.SetLastError(FileSystemError::NotSupported);
    return false;
}

bool AssetCatalogFileSystemHandler::Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize,
                                              uint32_t options)
{
    // Fails without changing the list or the total size.
    return false;
}

bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    uint64_t length = 0;
    // Looks the asset up without opening it; only the result matters and the length is dropped.
    return GetDataAssetLength(AssetNameOf(entry.GetPath()), length);
}
