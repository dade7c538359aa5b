#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <new>

namespace AssetBundleLoadFromStreamAsyncOperationCpp
{
constexpr const char* kDataFileName = "__data";
constexpr const char* kUnnamedArchive = "QuarnAssetBundle";
constexpr int kTemporaryPathAttempts = 100;
constexpr uint32_t kStoredCompression = 0;
constexpr uint32_t kLZ4Compression = 2;
constexpr uint32_t kDefaultLevel = 0;

uint32_t OutputCompression()
{
    return IsCachingCompressionEnabled() ? kLZ4Compression : kStoredCompression;
}

template <class T> void* OperationMemory()
{
    return AllocateWithLabel(sizeof(T), kMemFile, alignof(T), __FILE__, __LINE__);
}
} // namespace AssetBundleLoadFromStreamAsyncOperationCpp

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const char* displayName,
                                                                                 bool threadedConverter)
    : AssetBundleLoadFromAsyncOperation(displayName), m_ThreadedConverter(threadedConverter)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    DestroyConverter();
}

void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    QUARN_DELETE(m_Converter, kMemFile);
    m_Converter = nullptr;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    if (GetBundle() != nullptr)
        return 1.0f;
    return 0.1f * AssetBundleLoadFromAsyncOperation::GetProgress() +
           0.9f * m_ConversionProgress.load(std::memory_order_relaxed);
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedChunk(const void* data, size_t size)
{
    if (GetResult() != AssetBundleLoadResult::kNone || HasArchive())
        return false;
    if (m_Converter == nullptr)
        m_Converter = QUARN_NEW_ARGS(ArchiveStorageConverter, kMemFile, this, m_ThreadedConverter);
    if (data != nullptr && size != 0 && m_Converter->Write(data, size) == ArchiveStorageConverter::kFailed)
    {
        SetResult(AssetBundleLoadResult::kDecompressFailed);
        return false;
    }
    m_ConversionProgress.store(m_Converter->GetProgress(), std::memory_order_relaxed);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnHeaderRead(ArchiveStorageConverter& converter,
                                                           ArchiveStorageReader& reader)
{
    using namespace AssetBundleLoadFromStreamAsyncOperationCpp;
    const dynamic_array<ArchiveNode>* directory = converter.GetDirectory();
    const core::string name = directory != nullptr && !directory->empty()
                                  ? GetLastPathNameComponent((*directory)[0].path)
                                  : core::string(kUnnamedArchive);
    VirtualFileSystem& files = GetFileSystem();
    files.AcquireMemoryFileSystem();
    const core::string folder =
        CreateTemporaryCacheDirectory(AppendPathName(VirtualFileSystem::kMemoryMountPoint, name).c_str(),
                                      kTemporaryPathAttempts);
    if (folder.empty())
    {
        files.ReleaseMemoryFileSystem();
        SetResult(AssetBundleLoadResult::kCacheFailed);
        return false;
    }
    SetBackingPath(folder, false);
    if (!converter.Initialize(AppendPathName(folder, kDataFileName).c_str(), OutputCompression(), kBlockSize,
                              kDefaultLevel))
    {
        SetResult(AssetBundleLoadResult::kDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnDirectoryRead(ArchiveStorageConverter& converter,
                                                              ArchiveStorageReader& reader)
{
    const dynamic_array<ArchiveNode>* directory = converter.GetDirectory();
    const bool serialized = directory != nullptr &&
                            std::any_of(directory->begin(), directory->end(), [](const ArchiveNode& node) {
                                return (node.flags & kArchiveNodeSerializedFile) != 0;
                            });
    if (!serialized)
        SetResult(AssetBundleLoadResult::kNotValid);
    return serialized;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishConversion()
{
    if (GetResult() != AssetBundleLoadResult::kNone || HasArchive())
        return false;
    const bool converted = Convert();
    if (converted)
        m_ConversionProgress.store(1.0f, std::memory_order_relaxed);
    else
        SetResult(AssetBundleLoadResult::kDecompressFailed); // kept only when nothing failed before
    return converted;
}

bool AssetBundleLoadFromStreamAsyncOperation::Convert()
{
    uint32_t checksum = 0;
    const bool finished = m_Converter != nullptr && m_Converter->Finish(checksum);
    DestroyConverter();
    if (!finished || GetBackingPath().empty())
        return false;
    // The converter keeps no checksum: the CRC is checked on the converted data as it is opened.
    const core::string data = AppendPathName(GetBackingPath(), AssetBundleLoadFromStreamAsyncOperationCpp::kDataFileName);
    ArchiveStorageReader* reader = nullptr;
    AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
    core::string message(kMemTempAlloc);
    const AssetBundleArchiveOpen opened =
        OpenAssetBundleArchive(data.c_str(), 0, m_ExpectedCRC, GetDisplayName().c_str(), reader, result, message);
    m_ExpectedCRC = 0;
    if (result != AssetBundleLoadResult::kNone)
        SetResult(result, message);
    if (opened != AssetBundleArchiveOpen::kOpened)
        return false;
    SetArchive(reader);
    return true;
}

// --- files ---

AssetBundleLoadFromFileAsyncOperation* AssetBundleLoadFromFileAsyncOperation::LoadFromFileAsync(const char* path,
                                                                                                uint32_t crc,
                                                                                                uint64_t offset)
{
    void* memory = AssetBundleLoadFromStreamAsyncOperationCpp::OperationMemory<AssetBundleLoadFromFileAsyncOperation>();
    auto* operation = new (memory) AssetBundleLoadFromFileAsyncOperation(path != nullptr ? path : "", crc, offset);
    GetPreloadManager(); // made here, on the caller's thread, before the background step queues into it
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(&OpenInBackground, operation);
    else
        OpenInBackground(operation);
    return operation;
}

AssetBundleLoadFromFileAsyncOperation::AssetBundleLoadFromFileAsyncOperation(const char* path, uint32_t crc,
                                                                             uint64_t offset)
    : AssetBundleLoadFromStreamAsyncOperation(GetLastPathNameComponent(path).c_str(), false), m_Path(path, kMemFile),
      m_Offset(offset)
{
    m_ExpectedCRC = crc;
}

void AssetBundleLoadFromFileAsyncOperation::OpenInBackground(void* userData)
{
    auto* operation = static_cast<AssetBundleLoadFromFileAsyncOperation*>(userData);
    if (operation->GetResult() == AssetBundleLoadResult::kNone)
    {
        ArchiveStorageReader* reader = nullptr;
        AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
        core::string message(kMemTempAlloc);
        const AssetBundleArchiveOpen opened =
            OpenAssetBundleArchive(operation->m_Path.c_str(), operation->m_Offset, operation->m_ExpectedCRC,
                                   operation->GetDisplayName().c_str(), reader, result, message);
        if (opened == AssetBundleArchiveOpen::kOpened)
            operation->SetArchive(reader);
        else if (opened == AssetBundleArchiveOpen::kNeedsConversion)
            operation->ConvertFile();
        else if (result != AssetBundleLoadResult::kNone)
            operation->SetResult(result, message);
    }
    GetPreloadManager().AddToQueue(operation);
    operation->Release();
}

void AssetBundleLoadFromFileAsyncOperation::ConvertFile()
{
    FileAccessor file;
    if (!file.Open(m_Path, FileOpenMode::Read) || !file.Seek(static_cast<int64_t>(m_Offset), FileSeekOrigin::Begin))
    {
        SetResult(AssetBundleLoadResult::kReadFailed);
        return;
    }
    dynamic_array<uint8_t> piece(kMemTempAlloc);
    piece.resize_uninitialized(std::min<uint64_t>(GetFileLength(m_Path), kBlockSize));
    for (;;)
    {
        uint64_t read = 0;
        if (piece.empty() || !file.Read(piece.size(), piece.data(), read) || read == 0)
            break;
        if (!FeedChunk(piece.data(), static_cast<size_t>(read)))
            break;
    }
    file.Close();
    FinishConversion();
}

// --- memory ---

AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation(uint32_t crc)
    : AssetBundleLoadFromStreamAsyncOperation("Memory", true)
{
    m_ExpectedCRC = crc;
}

AssetBundle* AssetBundleLoadFromMemoryAsyncOperation::LoadFromMemory(const void* bytes, size_t size, uint32_t crc)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    void* memory = AssetBundleLoadFromStreamAsyncOperationCpp::OperationMemory<AssetBundleLoadFromMemoryAsyncOperation>();
    auto* operation = new (memory) AssetBundleLoadFromMemoryAsyncOperation(crc);
    operation->Release(); // no background part: its reference goes at once
    if (operation->FeedChunk(bytes, size))
        operation->FinishConversion();
    operation->FinishNow();
    AssetBundle* bundle = operation->GetBundle();
    operation->Release();
    return bundle;
}
