#pragma once
// Turns an archive that arrives as a byte stream (a downloaded asset bundle) into a file on disk
// while the bytes are still arriving. Its header is parsed as soon as enough bytes are there; then
// the archive is either copied byte for byte (its blocks already have the wanted compression) or
// its data is recompressed into a new archive through an ArchiveStorageCreator, optionally on a
// thread of its own (what runs where: at ArchiveStorageConverter). A listener learns when the
// source header and directory are known; it normally calls Initialize from OnHeaderRead.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveByteBuffer.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"

#include <atomic>
#include <cstdint>

class ArchiveStorageConverter;
class ArchiveStorageCreator;
class ArchiveStorageReader;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

// Implemented by the caller; called on the conversion thread when there is one.
class IArchiveStorageConverterListener
{
public:
    // The source header, blocks and (if the format has it there) directory have been read. False
    // stops the conversion with an error.
    virtual bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
    // The source directory is complete. False stops the conversion with an error.
    virtual bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;

protected:
    ~IArchiveStorageConverterListener() = default;
};

// Without a thread everything runs inside Write and Finish on the caller's thread. With one, the
// caller only writes into the input ring buffer and the conversion thread drives the reader, the
// creator and the listener; the ring buffer is the only shared structure (bounded once
// recompressing, blocking both ways until Finish or the destructor switch blocking off).
class ArchiveStorageConverter
{
public:
    // Result of a processing step (and of Write without a thread).
    static constexpr int kFinished = 0;
    static constexpr int kNeedsInput = 1;
    static constexpr int kFailed = -1;
    // The piece copy mode moves at once.
    static constexpr uint32_t kCopyPieceSize = 65536;

    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // Feeds source bytes. -1: failed (an incomplete write, or the conversion thread stopped on an
    // error). Otherwise, without a thread, the result of one processing step; with a thread, 0.
    int Write(const void* data, uint64_t size);
    // Chooses copy or recompression and opens the output; only once, after the header is read.
    // blockSize is also the size of each piece read from the source when recompressing (0: 128 KiB).
    bool Initialize(const char* outputPath, uint32_t compression, uint32_t blockSize, uint32_t level);
    // Whether the source's blocks differ from what the wanted code asks (2 and 3 count as equal for
    // code 2), or some block is a compressed stream.
    bool NeedsRecompression(uint32_t compression) const;
    // Ends the input, finishes the conversion and closes the output. The checksum is 0: copies and
    // the creator's direct mode keep none.
    bool Finish(uint32_t& checksum);

    // Null until the source directory is complete.
    const dynamic_array<ArchiveNode>* GetDirectory() const;
    uint64_t GetSourceArchiveSize() const;
    // The size the archive has with its data and blocks info stored uncompressed; 0 before the
    // header is read.
    uint64_t GetUncompressedArchiveSize() const;
    float GetProgress() const;
    void SetThreadPriority(ThreadPriority priority);

    ArchiveStorageReader* GetReader() const { return m_Reader; }
    bool IsCopying() const { return m_CopyOutput != nullptr; }
    bool IsRecompressing() const { return m_Creator != nullptr; }
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire); }

private:
    static void* ThreadEntry(void* self);
    int ProcessStep();
    int TryReadHeader();
    // Calls OnDirectoryRead once, when the directory is complete; false when the listener refuses.
    bool ReportDirectoryOnceComplete();
    int CopyStep();
    int RecompressStep();
    void MarkFailed();
    void PublishProgress(); // after m_Processed moves, on the thread that converts

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Input = nullptr; // the input file holds its only reference
    uint64_t m_BytesWritten = 0;                 // writer's thread
    uint64_t m_ReleasedPosition = 0;             // conversion thread
    MemoryFile* m_InputFile = nullptr;
    ArchiveStorageReader* m_Reader = nullptr;
    uint64_t m_RequiredHeaderBytes = 0;
    uint64_t m_Processed = 0; // conversion thread
    uint64_t m_Total = 0;     // conversion thread
    bool m_HeaderRead = false;
    std::atomic<float> m_Progress{0.0f}; // m_Processed over m_Total, for the writer's thread
    bool m_DirectoryReported = false;
    FileAccessor* m_CopyOutput = nullptr;       // owned
    ArchiveStorageCreator* m_Creator = nullptr; // owned
    core::string m_OutputPath{kMemFile}; // for messages
    ArchiveByteBuffer m_Transfer{kMemFile};
    uint32_t m_TransferSize = 0;
    Thread m_Thread;
    bool m_ThreadStarted = false; // writer's thread
    bool m_Threaded;
    std::atomic<bool> m_Failed{false};
};
