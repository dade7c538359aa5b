/*
 * Feeds archive bytes from a file, memory or a download through a converter and opens the
 * converted data as the bundle's archive. FeedChunk creates the converter on first use, its header
 * callback picks a cache or memory folder for the output, and FinishConversion checks the CRC,
 * moves cached output into place and opens it. m_ConverterMutex serializes feeding, finishing,
 * cancelling and priority changes, while the first result set stops the later steps. File loads do
 * this in a background step that is counted so that threads can wait for it, and cached downloads
 * can skip it when TryLoadFromCache finds an entry.
 */
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/CachingUtilities.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntryOperations.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <new>

namespace AssetBundleLoadFromStreamAsyncOperationCpp
{
constexpr const char* kDataFileName = "__data";
constexpr const char* kLockFileName = "__lock";
constexpr const char* kUnnamedArchive = "QuarnAssetBundle";
constexpr int kTemporaryPathAttempts = 100;
constexpr uint32_t kStoredCompression = 0;
constexpr uint32_t kLZ4Compression = 2;
constexpr uint32_t kDefaultLevel = 0;
// The file-system flags that keep a cached bundle out of the device's backup.
constexpr uint32_t kExcludedFromBackupFlags = 10;

// Used both to set up the converter and to estimate the space it needs, so the two must agree on
// the format.
uint32_t OutputCompression()
{
    return IsCachingCompressionEnabled() ? kLZ4Compression : kStoredCompression;
}

// A manager gone since the load took its marks with it.
void ReleaseCachedEntry(const core::string& path)
{
    if (CachingManager* manager = FindCachingManager())
        manager->UnmarkEntryInUse(path);
}

// The file loads' background parts still running, and the threads waiting for there to be none.
struct BackgroundWork
{
    Mutex mutex;
    int32_t outstanding = 0; // guarded by mutex
    int32_t waiters = 0;     // guarded by mutex
    Semaphore done;          // one signal per waiter when outstanding reaches 0
};

BackgroundWork& GetBackgroundWork()
{
    // A local static is built on first use, and the language makes that safe when several threads
    // arrive at once.
    static BackgroundWork work;
    return work;
}

void BeginBackgroundWork()
{
    BackgroundWork& work = GetBackgroundWork();
    Mutex::AutoLock lock(work.mutex);
    ++work.outstanding;
}

void EndBackgroundWork()
{
    BackgroundWork& work = GetBackgroundWork();
    Mutex::AutoLock lock(work.mutex);
    if (--work.outstanding != 0)
        return;
    // Each waiter consumes one signal, so two waiters get two signals and the count returns to 0
    // for the next round.
    for (; work.waiters > 0; --work.waiters)
        work.done.Signal();
}

std::atomic<bool> s_WaitsForBackgroundPart{false};

ThreadPriority ConverterPriority(int32_t priority)
{
    // The number is checked before the cast, so a value outside Low to Realtime becomes Normal and
    // not an invalid enumerator.
    const bool known = priority >= static_cast<int32_t>(ThreadPriority::Low) &&
                       priority <= static_cast<int32_t>(ThreadPriority::Realtime);
    return known ? static_cast<ThreadPriority>(priority) : ThreadPriority::Normal;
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
    {
        Mutex::AutoLock lock(m_ConverterMutex);
        DestroyConverter();
    }
    // This destructor runs before the base one, which may delete the backing folder, so the lock
    // file inside it is closed first.
    m_LockFile.Close();
    ReleaseTargetCache();
}

void AssetBundleLoadFromStreamAsyncOperation::ReleaseTargetCache()
{
    if (m_TargetCache != nullptr)
        m_TargetCache->Release();
    m_TargetCache = nullptr;
}

// Callers hold m_ConverterMutex. The archive size goes back to 0 together with the converter that
// supplied it.
void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    m_ArchiveSize.store(0, std::memory_order_release);
    QUARN_DELETE(m_Converter, kMemFile);
    m_Converter = nullptr;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    if (GetBundle() != nullptr)
        return 1.0f;
    // Conversion makes up nine tenths of the bar. With the base part at 0 and half the data
    // converted, the result is 0.9 * 0.5 = 0.45.
    return 0.1f * AssetBundleLoadFromAsyncOperation::GetProgress() +
           0.9f * m_ConversionProgress.load(std::memory_order_relaxed);
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority)
{
    Mutex::AutoLock lock(m_ConverterMutex); // the feeding thread reads the priority under it
    AssetBundleLoadFromAsyncOperation::SetPriority(priority);
    if (m_Converter != nullptr)
        m_Converter->SetThreadPriority(AssetBundleLoadFromStreamAsyncOperationCpp::ConverterPriority(priority));
}

bool AssetBundleLoadFromStreamAsyncOperation::Cancel()
{
    // The result is set before the mutex is taken. A FeedChunk already running finishes first, and
    // a later one sees the result and returns before it could create a new converter.
    if (!AssetBundleLoadFromAsyncOperation::Cancel())
        return false;
    {
        Mutex::AutoLock lock(m_ConverterMutex);
        DestroyConverter();
    }
    if (CancelDropsBackgroundReference())
        ReleaseBackgroundReference();
    return true;
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetArchiveSize() const
{
    return m_ArchiveSize.load(std::memory_order_acquire);
}

AssetBundle* AssetBundleLoadFromStreamAsyncOperation::FinishDownload()
{
    // Holds the operation until the bundle has been read from it, even if another holder lets go
    // during FinishNow.
    Retain();
    FinishNow();
    AssetBundle* bundle = GetBundle();
    Release();
    return bundle;
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedChunk(const void* data, size_t size)
{
    Mutex::AutoLock lock(m_ConverterMutex);
    // Data that arrives after a failure, a cancel or a finished conversion is refused, and false
    // tells the feeder to stop.
    if (GetResult() != AssetBundleLoadResult::kNone || HasArchive())
        return false;
    if (m_Converter == nullptr)
    {
        m_Converter = QUARN_NEW_ARGS(ArchiveStorageConverter, kMemFile, this, m_ThreadedConverter);
        // The priority is set before the first write, since SetPriority reaches only a converter
        // that exists already.
        m_Converter->SetThreadPriority(AssetBundleLoadFromStreamAsyncOperationCpp::ConverterPriority(GetPriority()));
    }
    // An empty chunk is no error: it may create the converter, but writes nothing and returns
    // true.
    if (data != nullptr && size != 0 && m_Converter->Write(data, size) == ArchiveStorageConverter::kFailed)
    {
        // A callback that failed during the write may have set a more exact result, such as
        // kCacheFailed, and SetResult keeps that one.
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
    // Kept here, on the converter's thread, for the download's questions from other threads.
    m_ArchiveSize.store(converter.GetSourceArchiveSize(), std::memory_order_release);
    // Memory is the fallback for a cache that is missing, full or not writable, so such a cache
    // alone does not fail the load. Both choices set the backing path, which the next step needs.
    if (!(ChooseCacheTarget(converter) || ChooseMemoryTarget(converter)))
    {
        SetResult(AssetBundleLoadResult::kCacheFailed);
        return false;
    }
    if (!converter.Initialize(AppendPathName(GetBackingPath(), kDataFileName).c_str(), OutputCompression(), kBlockSize,
                              kDefaultLevel))
    {
        SetResult(AssetBundleLoadResult::kDecompressFailed);
        return false;
    }
    return true;
}

// Prepares a temporary folder for output that will later be moved into the cache. It returns false
// when the cache cannot be used, and the caller then turns to memory. Nothing is written to the
// entry's final path here, so an interrupted conversion leaves no partial entry there.
bool AssetBundleLoadFromStreamAsyncOperation::ChooseCacheTarget(ArchiveStorageConverter& converter)
{
    using namespace AssetBundleLoadFromStreamAsyncOperationCpp;
    CachingManager* manager = FindCachingManager();
    if (m_CacheEntryName.empty() || m_TargetCache == nullptr || manager == nullptr)
        return false;
    // Where the entry will be written: a read-only target's own folder is never touched.
    const core::string entry = manager->GetEntryPathForWriting(*m_TargetCache, m_CacheEntryName);
    // The old entry has to go because WriteCacheEntry later moves the finished folder to this same
    // path.
    QUARN_WARN_RETURN_IF(IsFileOrDirectoryCreated(entry) && !DeleteIfExists(entry.c_str(), true), false,
                         Format("Couldn't remove existing cached file '%s'.", entry.c_str()).c_str());
    // The recompressed size is not known yet, so the uncompressed size stands in for it. A 40 MB
    // source that unpacks to 100 MB asks for 100 MB when recompressed and for 40 MB when kept as
    // it is.
    const uint64_t needed = converter.NeedsRecompression(OutputCompression()) ? converter.GetUncompressedArchiveSize()
                                                                               : converter.GetSourceArchiveSize();
    // MakeRoom is tried only when the free space is too small, so other entries are not disturbed
    // without need.
    QUARN_WARN_RETURN_IF(m_TargetCache->GetFreeSpace() < needed && !m_TargetCache->MakeRoom(needed), false,
                         Format("Not enough space in cache to write file '%s'.", entry.c_str()).c_str());
    const core::string temp = GetCachingTempDirectory();
    QUARN_WARN_RETURN_IF(temp.empty() || !CreateDirectoryIfMissing(temp.c_str(), true), false,
                         Format("Couldn't create temporary cache directory '%s'!", temp.c_str()).c_str());
    // Set before the lock is attempted, so the destructor can clean up the folder if anything from
    // here on fails.
    SetBackingPath(temp, true);
    // The lock keeps the start-up's clean-up of the temporary folder away from it while it is written.
    const core::string lock = AppendPathName(temp, kLockFileName);
    FileEntry lockEntry(lock.c_str());
    // A lock that cannot be taken is recorded as the load's result. The method still returns true,
    // so memory is not tried, and Convert stops on that result.
    if (!EnsureFileExists(lock.c_str()) || !LockEntry(lockEntry, FileLockKind::Exclusive, &m_LockFile))
        SetResult(AssetBundleLoadResult::kCacheFailed);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::ChooseMemoryTarget(ArchiveStorageConverter& converter)
{
    using namespace AssetBundleLoadFromStreamAsyncOperationCpp;
    // With the entry name empty, WriteCacheEntry returns true at once and the output stays in the
    // memory folder.
    m_CacheEntryName.clear();
    ReleaseTargetCache();
    const dynamic_array<ArchiveNode>* directory = converter.GetDirectory();
    // The folder is named after the archive's first node, or after kUnnamedArchive when the
    // directory is missing or empty.
    const core::string name = directory != nullptr && !directory->empty()
                                  ? GetLastPathNameComponent((*directory)[0].path)
                                  : core::string(kUnnamedArchive);
    VirtualFileSystem& files = GetFileSystem();
    // The memory file system must be held before a folder is made in it. Only the failure path
    // below gives it back, since on success the folder still needs it.
    files.AcquireMemoryFileSystem();
    const core::string folder =
        CreateTemporaryCacheDirectory(AppendPathName(VirtualFileSystem::kMemoryMountPoint, name).c_str(),
                                      kTemporaryPathAttempts);
    if (folder.empty())
    {
        files.ReleaseMemoryFileSystem();
        return false;
    }
    SetBackingPath(folder, false);
    return true;
}

// Moves the finished temporary folder to its place in the cache and enters it there. It returns
// true without doing anything for a load that is not cached. The steps run from lock to move to
// info file to bookkeeping, so the cache learns of an entry only when its files are complete.
bool AssetBundleLoadFromStreamAsyncOperation::WriteCacheEntry()
{
    using namespace AssetBundleLoadFromStreamAsyncOperationCpp;
    if (m_CacheEntryName.empty())
        return true;
    const core::string temp = GetBackingPath();
    // The lock is closed and its file deleted before the move, so that it does not end up inside
    // the cache entry.
    m_LockFile.Close();
    DeleteIfExists(AppendPathName(temp, kLockFileName).c_str(), false);
    if (m_TargetCache == nullptr || EnsureDirectoryExists(m_TargetCache->GetPath().c_str()).empty())
    {
        SetResult(AssetBundleLoadResult::kCacheFailed,
                  Format("Couldn't create cache folder '%s' when caching AssetBundle '%s'.", temp.c_str(),
                         GetDisplayName().c_str()));
        return false;
    }
    CachingManager* manager = FindCachingManager();
    const core::string entry =
        manager != nullptr ? manager->GetEntryPathForWriting(*m_TargetCache, m_CacheEntryName) : core::string();
    // Only the parent folder is created, because the move itself brings the entry folder.
    if (entry.empty() || EnsureDirectoryExists(DeleteLastPathNameComponent(entry).c_str()).empty())
    {
        // Without a result the load would report a decompression failure for a cache that could not be written.
        SetResult(AssetBundleLoadResult::kCacheFailed,
                  Format("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                         DeleteLastPathNameComponent(entry).c_str(), GetDisplayName().c_str()));
        return false;
    }
    if (!MoveCacheFile(temp.c_str(), entry.c_str()))
    {
        SetResult(AssetBundleLoadResult::kCacheFailed,
                  Format("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.", temp.c_str(),
                         entry.c_str(), GetDisplayName().c_str()));
        return false;
    }
    // The files now lie at the entry path, so a failure below makes the destructor clean up there
    // and not at the old temporary path.
    SetBackingPath(entry, true);
    dynamic_array<core::string> names(kMemTempAlloc);
    names.emplace_back(kDataFileName);
    const size_t infoSize = WriteEntryInfoNow(entry, names);
    // A size of 0 means that the info file was not written, and the load then fails even though
    // the data is in place.
    if (infoSize == 0)
    {
        SetResult(AssetBundleLoadResult::kCacheFailed,
                  Format("Couldn't write cache header file when caching AssetBundle '%s'.", GetDisplayName().c_str()));
        return false;
    }
    const core::string data = AppendPathName(entry, kDataFileName);
    SetFileFlags(data, kExcludedFromBackupFlags, kExcludedFromBackupFlags);
    // Marked before it is added, so the entry is already in use when the cache starts to count it.
    // ReleaseCachedEntry is the counterpart that removes the mark.
    m_TargetCache->MarkEntryInUse(entry);
    // The entry's size covers both files: 1000 bytes of data and 60 of info count as 1060.
    m_TargetCache->AddEntry(entry, static_cast<int64_t>(GetFileLength(data) + infoSize));
    ReleaseTargetCache();
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnDirectoryRead(ArchiveStorageConverter& converter,
                                                              ArchiveStorageReader& reader)
{
    const dynamic_array<ArchiveNode>* directory = converter.GetDirectory();
    // An archive counts as a bundle only if at least one node is flagged as a serialized file. A
    // null or empty directory fails the test too.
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
    Mutex::AutoLock lock(m_ConverterMutex);
    // A second call after a success finds the archive already set and returns false without
    // touching it.
    if (GetResult() != AssetBundleLoadResult::kNone || HasArchive())
        return false;
    // The mutex stays held throughout, so a concurrent Cancel can set its result but waits here
    // before it destroys the converter.
    const bool converted = Convert();
    if (converted)
        m_ConversionProgress.store(1.0f, std::memory_order_relaxed);
    else
        SetResult(AssetBundleLoadResult::kDecompressFailed); // kept only when nothing failed before
    return converted;
}

// Expects m_ConverterMutex to be held. A false return may come without a result, and
// FinishConversion then supplies kDecompressFailed.
bool AssetBundleLoadFromStreamAsyncOperation::Convert()
{
    using namespace AssetBundleLoadFromStreamAsyncOperationCpp;
    uint32_t checksum = 0;
    const bool finished = m_Converter != nullptr && m_Converter->Finish(checksum);
    // Destroyed whether or not Finish succeeded, and before the output is opened or moved below.
    DestroyConverter();
    // An empty backing path means that no output folder was chosen. The result is checked again
    // because a cancel may have come in while Finish ran.
    if (!finished || GetBackingPath().empty() || GetResult() != AssetBundleLoadResult::kNone)
        return false;
    // The converter keeps no checksum: the CRC is checked on the converted data before it is cached.
    AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
    core::string message(kMemTempAlloc);
    ArchiveStorageReader* reader = nullptr;
    if (m_ExpectedCRC != 0)
    {
        const core::string data = AppendPathName(GetBackingPath(), kDataFileName);
        const AssetBundleArchiveOpen checked =
            OpenAssetBundleArchive(data.c_str(), 0, m_ExpectedCRC, GetDisplayName().c_str(), reader, result, message);
        // This reader served only the check. It is released before WriteCacheEntry moves the file
        // it has open.
        if (reader != nullptr)
            reader->Release();
        if (result != AssetBundleLoadResult::kNone)
            SetResult(result, message);
        if (checked != AssetBundleArchiveOpen::kOpened)
            return false;
        m_ExpectedCRC = 0;
    }
    if (!WriteCacheEntry())
        return false;
    // The path is built anew because WriteCacheEntry changes the backing path from the temporary
    // folder to the entry.
    const core::string data = AppendPathName(GetBackingPath(), kDataFileName);
    if (OpenAssetBundleArchive(data.c_str(), 0, 0, GetDisplayName().c_str(), reader, result, message) !=
        AssetBundleArchiveOpen::kOpened)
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
    // Counted before the job is scheduled, so a job that ends at once cannot take the count below
    // 0 and a waiter cannot miss it.
    AssetBundleLoadFromStreamAsyncOperationCpp::BeginBackgroundWork();
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(&OpenInBackground, operation);
    else
        OpenInBackground(operation);
    if (AssetBundleLoadFromStreamAsyncOperationCpp::s_WaitsForBackgroundPart.load(std::memory_order_relaxed))
        WaitForBackgroundWork();
    return operation;
}

bool AssetBundleLoadFromFileAsyncOperation::HasBackgroundWork()
{
    AssetBundleLoadFromStreamAsyncOperationCpp::BackgroundWork& work =
        AssetBundleLoadFromStreamAsyncOperationCpp::GetBackgroundWork();
    Mutex::AutoLock lock(work.mutex);
    return work.outstanding != 0;
}

void AssetBundleLoadFromFileAsyncOperation::WaitForBackgroundWork()
{
    AssetBundleLoadFromStreamAsyncOperationCpp::BackgroundWork& work =
        AssetBundleLoadFromStreamAsyncOperationCpp::GetBackgroundWork();
    {
        Mutex::AutoLock lock(work.mutex);
        if (work.outstanding == 0)
            return;
        // Registered under the same lock as the check, so the last EndBackgroundWork cannot slip
        // in between and leave this thread without a signal.
        ++work.waiters;
    }
    // Waits with the mutex released, since EndBackgroundWork needs it to send the signal.
    work.done.WaitForSignal();
}

void AssetBundleLoadFromFileAsyncOperation::SetWaitsForBackgroundPart(bool wait)
{
    AssetBundleLoadFromStreamAsyncOperationCpp::s_WaitsForBackgroundPart.store(wait, std::memory_order_relaxed);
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
    // A load cancelled before its job started skips the file work but still goes through the queue
    // and the clean-up below.
    if (operation->GetResult() == AssetBundleLoadResult::kNone)
    {
        ArchiveStorageReader* reader = nullptr;
        AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
        core::string message(kMemTempAlloc);
        // An opened archive is used directly, and one that needs conversion is read again from the
        // start by ConvertFile. Otherwise the reported failure becomes the result.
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
    // The queue gets the operation before this reference is dropped. The operation may be gone
    // afterwards, so the last step uses only the shared counter.
    operation->ReleaseBackgroundReference();
    AssetBundleLoadFromStreamAsyncOperationCpp::EndBackgroundWork();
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
    // The buffer is no larger than the file: a 10-byte file gets 10 bytes, and a file longer than
    // kBlockSize is read in blocks of that size.
    piece.resize_uninitialized(std::min<uint64_t>(GetFileLength(m_Path), kBlockSize));
    for (;;)
    {
        uint64_t read = 0;
        // An empty file gives an empty buffer and ends the loop at once. No converter exists then,
        // so FinishConversion reports kDecompressFailed.
        if (piece.empty() || !file.Read(piece.size(), piece.data(), read) || read == 0)
            break;
        if (!FeedChunk(piece.data(), static_cast<size_t>(read)))
            break;
    }
    file.Close();
    // Called after a refused chunk as well, where it returns false on the result already set and
    // leaves it unchanged.
    FinishConversion();
}

// --- memory ---

AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation(uint32_t crc)
    : AssetBundleLoadFromStreamAsyncOperation("Memory", true)
{
    m_ExpectedCRC = crc;
}

AssetBundleLoadFromMemoryAsyncOperation* AssetBundleLoadFromMemoryAsyncOperation::Create(uint32_t crc)
{
    void* memory = AssetBundleLoadFromStreamAsyncOperationCpp::OperationMemory<AssetBundleLoadFromMemoryAsyncOperation>();
    auto* operation = new (memory) AssetBundleLoadFromMemoryAsyncOperation(crc);
    operation->ReleaseBackgroundReference(); // no background part: its reference goes at once
    return operation;
}

// Runs the whole load before returning, without the preload queue. Null or empty input returns
// null before an operation is made, so nothing is logged for it.
AssetBundle* AssetBundleLoadFromMemoryAsyncOperation::LoadFromMemory(const void* bytes, size_t size, uint32_t crc)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    AssetBundleLoadFromMemoryAsyncOperation* operation = Create(crc);
    if (operation->FeedChunk(bytes, size))
        operation->FinishConversion();
    // Runs after a failed conversion too, because this is where the error gets logged.
    operation->FinishNow();
    AssetBundle* bundle = operation->GetBundle();
    // Create dropped the background reference, so this one is the last the method holds. The
    // bundle is fetched first because the operation may be gone afterwards.
    operation->Release();
    return bundle;
}

// --- downloads, cached ---

AssetBundleLoadFromCacheAsyncOperation* AssetBundleLoadFromCacheAsyncOperation::Create(const char* url,
                                                                                       const char* bundleName,
                                                                                       const Hash128& version,
                                                                                       uint32_t crc)
{
    void* memory = AssetBundleLoadFromStreamAsyncOperationCpp::OperationMemory<AssetBundleLoadFromCacheAsyncOperation>();
    // Unlike the memory load's Create, this returns with the background reference still held.
    return new (memory) AssetBundleLoadFromCacheAsyncOperation(url != nullptr ? url : "",
                                                               bundleName != nullptr ? bundleName : "", version, crc);
}

AssetBundleLoadFromCacheAsyncOperation::AssetBundleLoadFromCacheAsyncOperation(const char* url, const char* bundleName,
                                                                               const Hash128& version, uint32_t crc)
    : AssetBundleLoadFromStreamAsyncOperation(GetLastPathNameComponent(url).c_str(), true), m_URL(url, kMemFile),
      m_BundleName(bundleName, kMemFile), m_Version(version)
{
    m_ExpectedCRC = crc;
    // The name depends on URL, bundle name and version together, so a different version can have
    // its own entry. TryLoadFromCache and ChooseCacheTarget both give up when it is empty.
    m_CacheEntryName = MakeEntryRelativePath(m_URL, m_BundleName, m_Version);
    SetAssetBundleCachedBackingRelease(&AssetBundleLoadFromStreamAsyncOperationCpp::ReleaseCachedEntry);
    // Taken here, on the caller's thread: the header callback may come on the converter's.
    if (Cache* cache = GetCachingManager().GetCacheForWriting())
    {
        // Keeps the cache alive until ReleaseTargetCache, which runs when the entry is written,
        // when memory is chosen instead, or at destruction.
        cache->Retain();
        m_TargetCache = cache;
    }
}

// Returns true with the archive set when a cached entry could be opened. False sets no result, so
// the same operation can still take downloaded data through FeedChunk.
bool AssetBundleLoadFromCacheAsyncOperation::TryLoadFromCache()
{
    using namespace AssetBundleLoadFromStreamAsyncOperationCpp;
    if (m_CacheEntryName.empty())
        return false;
    Cache* cache = nullptr;
    core::string entry(kMemTempAlloc);
    dynamic_array<core::string> names(kMemTempAlloc);
    if (!GetCachingManager().FindCachedEntry(m_URL, m_BundleName, m_Version, cache, entry, names))
        return false;
    const int64_t now = GetCurrentTimeSeconds();
    // A read-only cache's entry is read where it lies, its "__info" left as it is.
    const core::string archive = AppendPathName(entry, kDataFileName);
    if (!cache->IsReadOnly())
        WriteEntryInfo(entry, names, static_cast<int32_t>(now));
    cache->UpdateEntryTimestamp(entry, now);
    ArchiveStorageReader* reader = nullptr;
    AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
    core::string message(kMemTempAlloc);
    if (OpenAssetBundleArchive(archive.c_str(), 0, m_ExpectedCRC, GetDisplayName().c_str(), reader, result, message) !=
        AssetBundleArchiveOpen::kOpened)
    {
        // An entry that does not open or fails its CRC is removed from a writable cache, so the
        // next lookup does not find it again.
        if (!cache->IsReadOnly())
            DeleteIfExists(entry.c_str(), true);
        return false;
    }
    // The open above has checked the CRC already, so it is not asked for again.
    m_ExpectedCRC = 0;
    cache->MarkEntryInUse(entry);
    // Only an entry in a writable cache becomes the backing path. For a read-only one the path
    // stays empty, and the destructor leaves its files alone.
    if (!cache->IsReadOnly())
        SetBackingPath(entry, true);
    SetArchive(reader);
    return true;
}
