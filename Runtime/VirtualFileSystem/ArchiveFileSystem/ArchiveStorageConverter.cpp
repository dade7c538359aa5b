#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveHeaderReaders.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

#include <algorithm>

namespace ArchiveStorageConverterDetail
{
// Shorter than any header: parsing waits until at least this much is there.
constexpr uint64_t kMinimumHeaderBytes = 13;
constexpr uint32_t kDefaultTransferSize = 131072;
// How long an idle conversion thread (all input converted, Finish still to come) rests.
constexpr double kIdleSleepSeconds = 0.001;

// The input position before which the reader needs no stored byte to read the data from offset on.
// A whole block is read again from its first stored byte when a read stopped inside it (its stored
// bytes had not all arrived), however far the last physical read went. A streamed block goes on
// from the reader's position once some of its data has been given (its cache entry holds the
// decoder state and the input it has read and left undecoded); before that, a read of the whole block,
// once its stored bytes are all there, decodes it afresh from its first stored byte.
uint64_t FirstStoredByteStillNeeded(const ArchiveStorageReader& reader, uint64_t offset, uint64_t readerPosition)
{
    size_t block = 0;
    if (!reader.FindBlock(offset, block))
        return readerPosition;
    if (reader.GetBlocks()[block].IsStreamed() && offset > reader.GetCumulativeUncompressedOffsets()[block])
        return readerPosition;
    return std::min(readerPosition, reader.GetDataOffset() + reader.GetCumulativeStoredOffsets()[block]);
}
} // namespace ArchiveStorageConverterDetail

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Threaded(threaded)
{
    m_Input = QUARN_NEW_ARGS(RingBufferMemoryFileData, kMemFile, kMemFile);
    m_Input->SetBlocking(threaded);
    m_InputFile = QUARN_NEW_ARGS(MemoryFile, kMemFile, kMemFile, m_Input, FileOpenMode::Read);
    m_Input->Release(); // the input file holds the only reference
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    m_Input->SetBlocking(false);
    m_Thread.WaitForExit(true); // also joins a thread that stopped by itself after a failure
    if (m_CopyOutput != nullptr)
        QUARN_DELETE(m_CopyOutput, kMemFile);
    if (m_Creator != nullptr)
        QUARN_DELETE(m_Creator, kMemFile);
    if (m_Reader != nullptr)
    {
        m_Reader->Close();
        m_Reader->Release();
    }
    QUARN_DELETE(m_InputFile, kMemFile);
}

int ArchiveStorageConverter::Write(const void* data, uint64_t size)
{
    // Checked first too: after a failure nothing reads the input, and a bounded buffer would make
    // this write wait for good.
    if (m_Threaded && HasFailed())
        return kFailed;
    if (size > 0 && m_Input->Write(m_BytesWritten, size, data) != size)
        return kFailed;
    m_BytesWritten += size;
    if (!m_Threaded)
        return ProcessStep();
    if (HasFailed())
        return kFailed;
    if (!m_ThreadStarted)
    {
        m_ThreadStarted = true;
        m_Thread.Run(&ThreadEntry, this); // no name, the system's default stack
    }
    return 0;
}

void* ArchiveStorageConverter::ThreadEntry(void* self)
{
    using namespace ArchiveStorageConverterDetail;
    ArchiveStorageConverter& converter = *static_cast<ArchiveStorageConverter*>(self);
    while (!converter.m_Thread.IsQuitSignaled())
    {
        const int result = converter.ProcessStep();
        if (result == kFailed)
        {
            converter.MarkFailed();
            break;
        }
        if (result == kFinished)
            Thread::Sleep(kIdleSleepSeconds);
        else
            Thread::YieldThread();
    }
    return nullptr;
}

void ArchiveStorageConverter::MarkFailed()
{
    m_Failed.store(true, std::memory_order_release);
    // A writer waiting for ring-buffer space must go on: drop everything, and never block again.
    m_Input->SetBlocking(false);
    m_Input->DiscardBefore(m_Input->GetSize());
}

int ArchiveStorageConverter::ProcessStep()
{
    if (!m_HeaderRead)
    {
        const int result = TryReadHeader();
        if (result != kFinished)
            return result;
        if (m_Listener != nullptr && !m_Listener->OnHeaderRead(*this, *m_Reader))
            return kFailed;
    }
    if (!ReportDirectoryOnceComplete())
        return kFailed;
    int result = kNeedsInput; // nothing to do until Initialize chooses an output
    if (m_CopyOutput != nullptr)
        result = CopyStep();
    else if (m_Creator != nullptr)
        result = RecompressStep();
    // An old web archive's directory completes while its data is read: tell the listener in the
    // step that completed it, which may be the last one.
    if (result != kFailed && !ReportDirectoryOnceComplete())
        return kFailed;
    return result;
}

bool ArchiveStorageConverter::ReportDirectoryOnceComplete()
{
    if (m_DirectoryReported || !m_Reader->IsDirectoryComplete())
        return true;
    m_DirectoryReported = true;
    return m_Listener == nullptr || m_Listener->OnDirectoryRead(*this, *m_Reader);
}

int ArchiveStorageConverter::TryReadHeader()
{
    using namespace ArchiveStorageConverterDetail;
    if (m_RequiredHeaderBytes == 0)
    {
        if (m_InputFile->GetSize() < kMinimumHeaderBytes)
            return kNeedsInput;
        ArchiveStorageHeader header;
        dynamic_array<ArchiveBlockInfo> blocks(kMemTempAlloc);
        FileAccessor input;
        if (!input.Open(CreateEntryForFile(kMemTempAlloc, m_InputFile, false), FileOpenMode::Read) ||
            !input.Seek(0, FileSeekOrigin::Begin))
            return kFailed;
        int result = ReadArchiveSignature(input, header);
        if (result == kArchiveReadDone)
        {
            if (header.signature == kArchiveSignatureWeb || header.signature == kArchiveSignatureRaw)
                result = ReadOldWebArchiveHeader(input, header, blocks);
            else if (header.signature == kArchiveSignatureFS)
                result = ReadArchiveFSHeader(input, header);
            else
                result = kArchiveReadNotArchive; // "QuarnArchive" files are not streamed
        }
        input.Close();
        if (result != kArchiveReadDone)
            return result == kArchiveReadNotArchive ? kFailed : kNeedsInput;
        m_RequiredHeaderBytes = ArchiveStorageReader::GetRequiredHeaderBytes(header);
        if (m_RequiredHeaderBytes == 0)
            return kNeedsInput; // blocks info at the end of an archive of unknown size
    }
    if (m_InputFile->GetSize() < m_RequiredHeaderBytes)
        return kNeedsInput;
    ArchiveStorageReader* reader = QUARN_NEW_ARGS(ArchiveStorageReader, kMemFile, kMemFile);
    reader->SetFileStillArriving(true);
    const int result = reader->ReadHeader(CreateEntryForFile(kMemFile, m_InputFile, false), 0, true, true);
    if (result != kArchiveReadDone)
    {
        reader->Release();
        return result == kArchiveReadNotArchive ? kFailed : kNeedsInput;
    }
    m_Reader = reader;
    m_Processed = 0;
    m_Total = reader->GetUncompressedDataSize();
    m_ReleasedPosition = m_InputFile->GetPosition();
    m_HeaderRead = true;
    return kFinished;
}

int ArchiveStorageConverter::CopyStep()
{
    while (m_Processed < m_Total)
    {
        const uint64_t wanted = std::min<uint64_t>(m_Transfer.size(), m_Total - m_Processed);
        uint64_t got = 0;
        if (!m_InputFile->ReadAt(m_Processed, wanted, m_Transfer.data(), got))
            return kFailed;
        if (got == 0)
            return kNeedsInput;
        uint64_t written = 0;
        if (!m_CopyOutput->Write(got, m_Transfer.data(), written) || written != got)
            return kFailed;
        m_Processed += got;
        PublishProgress();
        m_ReleasedPosition = m_Processed;
        m_Input->DiscardBefore(m_ReleasedPosition);
    }
    return kFinished;
}

int ArchiveStorageConverter::RecompressStep()
{
    using namespace ArchiveStorageConverterDetail;
    while (m_Processed < m_Total)
    {
        const uint64_t wanted = std::min<uint64_t>(m_Transfer.size(), m_Total - m_Processed);
        uint64_t got = 0;
        QUARN_FAIL_RETURN_IF(!m_Reader->Read(m_Processed, wanted, m_Transfer.data(), got), kFailed,
                             Format("Failed to read archive data at offset %llu while converting it to '%s'",
                                    static_cast<unsigned long long>(m_Processed), m_OutputPath.c_str())
                                 .c_str());
        if (got == 0)
            return kNeedsInput;
        if (!m_Creator->AddData(m_Transfer.data(), got)) // the creator names the problem
            return kFailed;
        m_Processed += got;
        PublishProgress();
        const uint64_t released = FirstStoredByteStillNeeded(*m_Reader, m_Processed, m_InputFile->GetPosition());
        if (released > m_ReleasedPosition)
        {
            m_ReleasedPosition = released;
            m_Input->DiscardBefore(m_ReleasedPosition);
        }
    }
    return kFinished;
}

bool ArchiveStorageConverter::NeedsRecompression(uint32_t compression) const
{
    if (m_Reader == nullptr)
        return false;
    for (const ArchiveBlockInfo& block : m_Reader->GetBlocks())
    {
        const uint32_t code = block.GetCompression();
        if (block.IsStreamed() && code != 0)
            return true;
        const bool sameCode = code == compression || (compression == 2 && code == 3);
        if (!sameCode)
            return true;
    }
    return false;
}

bool ArchiveStorageConverter::Initialize(const char* outputPath, uint32_t compression, uint32_t blockSize,
                                         uint32_t level)
{
    using namespace ArchiveStorageConverterDetail;
    if (m_CopyOutput != nullptr || m_Creator != nullptr || m_Reader == nullptr)
        return false;
    const char* path = outputPath != nullptr ? outputPath : "";
    m_OutputPath.assign(path);
    if (NeedsRecompression(compression))
    {
        m_TransferSize = blockSize != 0 ? blockSize : kDefaultTransferSize;
        QUARN_FAIL_RETURN_IF(!m_Transfer.Resize(m_TransferSize), false,
                             Format("Failed to initialize storage creator for file: '%s'", path).c_str());
        m_Creator = QUARN_NEW(ArchiveStorageCreator, kMemFile);
        if (!m_Creator->Open(path, false))
        {
            ErrorString(Format("Failed to initialize storage creator for file: '%s'", path).c_str());
            QUARN_DELETE(m_Creator, kMemFile);
            m_Creator = nullptr;
            return false;
        }
        const bool streamBased = compression == 0;
        const bool begun = streamBased ? m_Creator->BeginBlock(true, 0, level, ArchiveStorageCreator::kMaxBlockSize)
                                       : m_Creator->BeginBlock(false, compression, level, blockSize);
        if (!begun)
        {
            ErrorString(Format("Failed to write archive for %s file: '%s'", streamBased ? "stream based" : "block based",
                               path)
                            .c_str());
            QUARN_DELETE(m_Creator, kMemFile);
            m_Creator = nullptr;
            return false;
        }
        if (m_Threaded)
        {
            // Bounded from now on: enough chunks for two of the largest pieces a read may need.
            const uint64_t largest = std::max<uint64_t>(blockSize, 3ull * m_Reader->GetLargestBlockEstimate());
            const uint64_t chunks = 2 + (2 * largest) / RingBufferMemoryFileData::kChunkSize;
            m_Input->SetUnbounded(false);
            m_Input->RaiseChunkLimit(static_cast<uint32_t>(std::min<uint64_t>(chunks, UINT32_MAX)));
        }
        return true;
    }
    m_CopyOutput = QUARN_NEW(FileAccessor, kMemFile);
    if (!m_Transfer.Resize(kCopyPieceSize) || !m_CopyOutput->Open(path, FileOpenMode::Write))
    {
        ErrorString(Format("Unable to open archive file for writing: '%s'", path).c_str());
        QUARN_DELETE(m_CopyOutput, kMemFile);
        m_CopyOutput = nullptr;
        return false;
    }
    // The archive is copied byte for byte. Old archives may not record their size: then it ends
    // with the last stored block.
    const ArchiveStorageHeader& header = m_Reader->GetHeader();
    m_Total = header.totalSize != 0 ? header.totalSize
                                    : m_Reader->GetDataOffset() + m_Reader->GetCumulativeStoredOffsets().back();
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t& checksum)
{
    checksum = 0;
    m_Input->FinishWriting();
    m_Input->SetBlocking(false);
    m_Thread.WaitForExit(true);
    if (HasFailed())
        return false;
    const int result = ProcessStep();
    if (result == kNeedsInput && (m_CopyOutput != nullptr || m_Creator != nullptr))
        ErrorString(Format("The archive ended before all of its data arrived; '%s' is incomplete", m_OutputPath.c_str())
                        .c_str());
    if (result != kFinished)
        return false;
    if (m_CopyOutput != nullptr)
    {
        QUARN_FAIL_RETURN_IF(!m_CopyOutput->Close(), false, "Failed to close archive file after conversion");
        return true;
    }
    if (m_Creator == nullptr || !m_Reader->IsDirectoryComplete())
        return false;
    // The source's nodes as they are, as a copy keeps them: nodes may share bytes. A name listed
    // twice is refused (the creator names it): a reader could open only one of the two.
    for (const ArchiveNode& node : m_Reader->GetDirectory())
    {
        if (!m_Creator->AddNode(node.path.c_str(), node.flags, node.offset, node.size,
                                ArchiveStorageCreator::NodeOverlap::kKept))
            return false;
    }
    return m_Creator->Finalize(checksum);
}

const dynamic_array<ArchiveNode>* ArchiveStorageConverter::GetDirectory() const
{
    return m_Reader != nullptr && m_Reader->IsDirectoryComplete() ? &m_Reader->GetDirectory() : nullptr;
}

uint64_t ArchiveStorageConverter::GetSourceArchiveSize() const
{
    return m_HeaderRead ? m_Reader->GetHeader().totalSize : 0;
}

uint64_t ArchiveStorageConverter::GetUncompressedArchiveSize() const
{
    if (!m_HeaderRead)
        return 0;
    const ArchiveStorageHeader& header = m_Reader->GetHeader();
    const uint64_t strings = header.playerVersion.size() + header.engineVersion.size();
    uint64_t size = m_Reader->GetUncompressedDataSize();
    size += (header.flags & kArchiveLegacyWebSignature) != 0 ? strings + 36 : strings + header.signature.size() + 27;
    size += kArchiveHashSize + 4 + uint64_t(kArchiveBlockRecordSize) * m_Reader->GetBlocks().size() + 4;
    if (m_Reader->IsDirectoryComplete())
        for (const ArchiveNode& node : m_Reader->GetDirectory())
            size += kArchiveMinNodeRecordSize + node.path.size();
    return size;
}

float ArchiveStorageConverter::GetProgress() const
{
    return m_Progress.load(std::memory_order_relaxed);
}

void ArchiveStorageConverter::PublishProgress()
{
    const float progress = m_HeaderRead && m_Total != 0
                               ? static_cast<float>(static_cast<double>(m_Processed) / static_cast<double>(m_Total))
                               : 0.0f;
    m_Progress.store(progress, std::memory_order_relaxed);
}

void ArchiveStorageConverter::SetThreadPriority(ThreadPriority priority)
{
    m_Thread.SetPriority(priority);
}
