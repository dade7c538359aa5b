#include "Runtime/VirtualFileSystem/IFileAdapter.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/IFile.h"

namespace IFileAdapterDetail
{
// The file an entry opened through the adapter; null for an entry the adapter never opened.
inline IFile* OpenFile(FileEntry& entry)
{
    return static_cast<IFile*>(entry.GetOpenHandle());
}
} // namespace IFileAdapterDetail

IFileAdapter::IFileAdapter(IFile* file, MemLabelId label, bool ownsFile)
    : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
{
}

IFileAdapter::~IFileAdapter() = default;

bool IFileAdapter::Open(FileEntry& entry, FileOpenMode mode, uint32_t options)
{
    if (m_File == nullptr || !m_File->Open(entry, mode, options))
        return false;
    entry.SetOpenHandle(m_File);
    return true;
}

// Callers use the open-file operations only between a successful Open and Close; an entry
// without an open file answers false or 0 instead of reaching a null file.
bool IFileAdapter::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    IFile* file = IFileAdapterDetail::OpenFile(entry);
    if (file == nullptr)
    {
        bytesRead = 0;
        return false;
    }
    return file->ReadAt(position, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    IFile* file = IFileAdapterDetail::OpenFile(entry);
    if (file == nullptr)
    {
        bytesRead = 0;
        return false;
    }
    return file->Read(size, buffer, bytesRead);
}

bool IFileAdapter::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    IFile* file = IFileAdapterDetail::OpenFile(entry);
    if (file == nullptr)
    {
        bytesWritten = 0;
        return false;
    }
    return file->WriteAt(position, size, data, bytesWritten);
}

bool IFileAdapter::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    IFile* file = IFileAdapterDetail::OpenFile(entry);
    if (file == nullptr)
    {
        bytesWritten = 0;
        return false;
    }
    return file->Write(size, data, bytesWritten);
}

bool IFileAdapter::Close(FileEntry& entry)
{
    bool result = true;
    if (m_OwnsFile && m_File != nullptr)
    {
        result = m_File->Close();
        // The block starts at the most-derived object, which need not be where its IFile part is.
        void* block = dynamic_cast<void*>(m_File);
        m_File->~IFile();
        FreeWithLabel(block, m_Label);
        m_File = nullptr;
    }
    entry.SetOpenHandle(nullptr);
    entry.SetAccessor(nullptr);
    const MemLabelId label = m_Label;
    // The adapter lives exactly as long as its one open: from CreateEntryForFile to this Close.
    DeleteWithLabel(this, label);
    return result;
}

bool IFileAdapter::Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin)
{
    IFile* file = IFileAdapterDetail::OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t IFileAdapter::GetPosition(FileEntry& entry)
{
    IFile* file = IFileAdapterDetail::OpenFile(entry);
    return file != nullptr ? file->GetPosition() : 0;
}

bool IFileAdapter::SetSize(FileEntry& entry, uint64_t size)
{
    IFile* file = IFileAdapterDetail::OpenFile(entry);
    return file != nullptr && file->SetSize(size);
}

uint64_t IFileAdapter::GetSize(FileEntry& entry)
{
    IFile* file = IFileAdapterDetail::OpenFile(entry);
    return file != nullptr ? file->GetSize() : 0;
}
