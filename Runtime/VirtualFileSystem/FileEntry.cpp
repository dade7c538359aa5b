/*
 * Ties a path to a handler and passes the entry's operations on to it. Binding and releasing come
 * in pairs: SetPath and copying call the handler's BindEntry, and ReleaseEntry is called before
 * the handler pointer is replaced or the entry dies. The forwarding calls hand over the entry
 * itself, so the handler can read its path and leave an error in it.
 */
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>

bool FileEntryValue128::IsZero() const
{
    for (uint8_t b : bytes)
        if (b != 0)
            return false;
    return true;
}

FileEntry::FileEntry()
{
    // The path array has no initialiser of its own, so it must be terminated before anything reads
    // it as a string.
    m_Path[0] = '\0';
}

FileEntry::FileEntry(const char* path)
{
    m_Path[0] = '\0';
    SetPath(path);
}

FileEntry::FileEntry(const core::string& path) : FileEntry(path.c_str()) {}

FileEntry::FileEntry(const FileEntry& other)
{
    CopyFrom(other);
}

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    // Without this test, assigning an entry to itself would release it and drop its open handle.
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

FileEntry::~FileEntry()
{
    Release();
}

// Overwrites the handler without releasing it, so the entry must be new or already released.
void FileEntry::CopyFrom(const FileEntry& other)
{
    // Copies just the used part of the 1040-byte buffer, terminator included.
    memcpy(m_Path, other.m_Path, strlen(other.m_Path) + 1);
    m_Handler = other.m_Handler;
    m_Accessor = other.m_Accessor;
    m_OpenHandle = nullptr;
    m_LastError = FileSystemError::None;
    // Binding comes last, so the handler sees a complete entry and can still replace the handler
    // or accessor copied above.
    if (m_Handler != nullptr)
        m_Handler->BindEntry(*this);
}

// Leaves the pointers as they are; callers overwrite them or destroy the entry straight
// afterwards.
void FileEntry::Release()
{
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
}

// The path must not point into this entry's own buffer, which is emptied before the argument is
// read.
void FileEntry::SetPath(const char* path)
{
    Release();
    m_Path[0] = '\0';
    m_Handler = nullptr;
    m_Accessor = nullptr;
    m_OpenHandle = nullptr;
    m_LastError = FileSystemError::None;
    if (path == nullptr)
        path = "";

    const size_t length = strlen(path);
    // 1039 characters fit, since the terminator takes the last of the 1040 bytes.
    if (length > kMaxPathLength)
    {
        // A cut path would name another file, and a write or delete would land on it.
        m_LastError = FileSystemError::Failed;
        return;
    }
    memcpy(m_Path, path, length + 1);
    ConvertSeparatorsToForwardSlashes(m_Path);

    // Resolution sees the path as the caller gave it: a handler may claim paths by their
    // unconverted form.
    FileSystemHandler* handler = GetFileSystem().FindHandler(path);
    // The handler is not stored here: BindEntry sets it, and may choose another one, as the
    // archive prefix handler does. The pointer is used without a null test, so FindHandler has to
    // supply a handler for whatever path arrives.
    handler->BindEntry(*this);
}

bool FileEntry::IsDirectory()
{
    return m_Handler != nullptr && m_Handler->IsDirectory(*this);
}

bool FileEntry::TestFlag4()
{
    return m_Handler != nullptr && m_Handler->TestFlag4(*this);
}

bool FileEntry::IsSymbolicLink()
{
    return m_Handler != nullptr && m_Handler->IsSymbolicLink(*this);
}

bool FileEntry::IsReadOnly()
{
    return m_Handler != nullptr && m_Handler->IsReadOnly(*this);
}

int64_t FileEntry::GetLastModified()
{
    return m_Handler != nullptr ? m_Handler->GetLastModified(*this) : 0;
}

bool FileEntry::IsLocked()
{
    return m_Handler != nullptr && m_Handler->IsLocked(*this);
}

bool FileEntry::ReservedEntryQuery(uint32_t value)
{
    return m_Handler != nullptr && m_Handler->ReservedEntryQuery(*this, value);
}

bool FileEntry::SetFlags(uint32_t mask, uint32_t value)
{
    return m_Handler != nullptr && m_Handler->SetFlags(*this, mask, value);
}

bool FileEntry::CreateFile()
{
    return m_Handler != nullptr && m_Handler->CreateFile(*this);
}

bool FileEntry::CreateDirectory()
{
    return m_Handler != nullptr && m_Handler->CreateDirectory(*this);
}

bool FileEntry::Delete(bool recursive)
{
    return m_Handler != nullptr && m_Handler->Delete(*this, recursive);
}

bool FileEntry::DeleteRecursive()
{
    return m_Handler != nullptr && m_Handler->DeleteRecursive(*this);
}

bool FileEntry::GetRealPath(FileEntry& resolved)
{
    return m_Handler != nullptr && m_Handler->GetRealPath(*this, resolved);
}

bool FileEntry::Lock(FileLockKind kind)
{
    return m_Handler != nullptr && m_Handler->Lock(*this, kind);
}

bool FileEntry::SetReadOnly(bool readOnly)
{
    return m_Handler != nullptr && m_Handler->SetReadOnly(*this, readOnly);
}

// Asks this entry's handler alone. CopyEntry takes this route when both entries share handler and
// accessor, and streams the data otherwise.
bool FileEntry::Copy(FileEntry& destination)
{
    return m_Handler != nullptr && m_Handler->Copy(*this, destination);
}

// As with Copy, the destination's handler is not consulted; MoveEntry deals with entries served
// differently.
bool FileEntry::Move(FileEntry& destination)
{
    return m_Handler != nullptr && m_Handler->Move(*this, destination);
}

FileEntryValue128 FileEntry::GetEntryValue128()
{
    // Without a handler the result is all zero bytes, for which IsZero answers true.
    return m_Handler != nullptr ? m_Handler->GetEntryValue128(*this) : FileEntryValue128();
}

bool FileEntry::ExistsForFlags(uint32_t flags)
{
    return m_Handler != nullptr && m_Handler->ExistsForFlags(*this, flags);
}

bool FileEntry::GetFileLocation(core::string& path, uint64_t& offset, uint64_t& size)
{
    return m_Handler != nullptr && m_Handler->GetFileLocation(*this, path, offset, size);
}

bool FileEntry::Touch()
{
    return m_Handler != nullptr && m_Handler->Touch(*this);
}

bool FileEntry::SetLastModified(int64_t ticks)
{
    return m_Handler != nullptr && m_Handler->SetLastModified(*this, ticks);
}

bool FileEntry::Exists()
{
    return m_Handler != nullptr && m_Handler->Exists(*this);
}

bool FileEntry::ReservedEntryOperation()
{
    return m_Handler != nullptr && m_Handler->ReservedEntryOperation(*this);
}

uint64_t FileEntry::GetSize()
{
    return m_Handler != nullptr ? m_Handler->GetSize(*this) : 0;
}

const char* FileEntry::GetFileName()
{
    // The handler gets the path text and not the entry, so it cannot leave an error here.
    return m_Handler != nullptr ? m_Handler->GetFileName(m_Path) : nullptr;
}

bool FileEntry::IsExistingDirectory()
{
    // Exists is skipped when the first test fails, so the last error then comes from IsDirectory.
    return IsDirectory() && Exists();
}
