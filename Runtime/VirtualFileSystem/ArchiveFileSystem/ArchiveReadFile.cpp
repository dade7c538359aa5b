/*
 * Serves reads of one node by adding the node's offset to a position within it and cutting each
 * size at the node's end. ReadAt, Read, ReadLent and Seek share m_Position, so a ReadAt also moves
 * where the next Read starts. Close gives up the reader, after which reads fail.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/SeekTarget.h"

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, uint64_t nodeOffset, uint64_t nodeSize)
    : m_Reader(reader), m_NodeOffset(nodeOffset), m_NodeSize(nodeSize)
{
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Open(FileEntry&, FileOpenMode, uint32_t)
{
    return m_Reader != nullptr;
}

bool ArchiveReadFile::Close()
{
    // Makes a second Close, such as the destructor's after an explicit one, do nothing, so the
    // open and the reference are given back once.
    if (m_Reader != nullptr)
    {
        m_Reader->ReturnLoan(m_Loan); // before the Close that may free the cache
        m_Reader->Close();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    if (m_Reader == nullptr || position > m_NodeSize)
        return false;
    // Compared by subtraction because position + size could overflow. In a node of 100 bytes, 64
    // bytes wanted at 90 become 10.
    const uint64_t wanted = size < m_NodeSize - position ? size : m_NodeSize - position;
    if (wanted == 0)
    {
        // At the node's end: nothing to read, which is not an error.
        m_Position = position;
        return true;
    }
    const bool ok = m_Reader->Read(m_NodeOffset + position, wanted, buffer, bytesRead);
    m_Position = ok ? position + bytesRead : position;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t& bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::ReadLent(uint64_t size, const uint8_t*& data, uint64_t& bytesRead)
{
    data = nullptr;
    bytesRead = 0;
    if (m_Reader == nullptr || m_Position > m_NodeSize)
        return false;
    // m_Loan holds one loan, so the previous one goes back first, even when nothing is left to
    // lend.
    m_Reader->ReturnLoan(m_Loan);
    const uint64_t wanted = size < m_NodeSize - m_Position ? size : m_NodeSize - m_Position;
    if (wanted == 0)
        return true; // at the node's end: nothing to lend, which is not an error
    const bool ok = m_Reader->Lend(m_NodeOffset + m_Position, wanted, data, bytesRead, m_Loan);
    m_Position += bytesRead;
    return ok;
}

void ArchiveReadFile::ReturnLent()
{
    if (m_Reader != nullptr)
        m_Reader->ReturnLoan(m_Loan);
}

bool ArchiveReadFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return false;
}

bool ArchiveReadFile::Write(uint64_t, const void*, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return false;
}

bool ArchiveReadFile::Seek(int64_t offset, FileSeekOrigin origin)
{
    __int128 target;
    if (!ComputeSeekTarget(offset, origin, m_Position, m_NodeSize, target))
        return false;
    // In a node of 100 bytes, End with offset 1 gives 99 and is accepted; offset 0 gives 100 and
    // is refused. An empty node refuses every target.
    if (target < 0 || target >= static_cast<__int128>(m_NodeSize))
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}
