#pragma once
// Bundle loads of archives that cannot be read in place: fed in pieces to an archive converter that
// writes a block-based copy "__data" into a new entry of the bundle cache (downloads that are cached)
// or a fresh folder of the memory file system, which is then opened in place and finished as every
// bundle load is. The file load converts a file that its blocks do not let be read in place; the
// memory load converts an array at once; the cache load first tries the entry already cached.
// Threads: one feeding thread at a time (a background worker for files, the caller for memory, the
// download's receiving thread); cancel and the priority from the main thread while it feeds (the
// converter is guarded by its own mutex); the finish on the main thread.
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class Cache;
class Object;

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                 public IArchiveStorageConverterListener
{
public:
    // Converted archives are written in blocks of this size; files are read in pieces of it.
    static constexpr uint32_t kBlockSize = 131072;

    // False once a failure is set or an archive is open; data the converter refuses sets code 9.
    bool FeedChunk(const void* data, size_t size);
    // Ends the input, checks the CRC of the converted data and opens it; a failure sets code 9 unless
    // another came first.
    bool FinishConversion();
    float GetProgress() override;
    // Also the converter's thread priority (levels outside ThreadPriority's read as normal).
    void SetPriority(int32_t priority) override;
    // After code kCancelled, the converter is finished and destroyed; the first result also drops
    // the background part's reference unless a background job still holds it (file loads).
    bool Cancel() override;
    // The archive size the incoming header records; 0 before it is read and without a converter.
    uint64_t GetArchiveSize() const;

    // Downloads: the cached entry opened instead of any data (false but in the cache load), then the
    // pieces fed, then the end of the feed, which drops the download's reference; the bundle is
    // finished on the main thread when the download is asked for it.
    virtual bool TryLoadFromCache() { return false; }
    void EndFeeding() { ReleaseBackgroundReference(); }
    AssetBundle* FinishDownload();

    // The target chosen once the header is read; code 3 when none can be made, 9 when refused.
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;
    // Code 4 for a directory without a serialized file.
    bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;

protected:
    AssetBundleLoadFromStreamAsyncOperation(const char* displayName, bool threadedConverter);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    // The relative name of the cache entry to write and the cache for writing (one reference), held
    // until the entry is written; an empty name sends the output to memory.
    core::string m_CacheEntryName;
    Cache* m_TargetCache = nullptr;

private:
    // Whether a cancel may drop the background part's reference (not while a job of its own runs).
    virtual bool CancelDropsBackgroundReference() const { return true; }
    bool Convert();
    // Under m_ConverterMutex.
    void DestroyConverter();
    // A temporary folder of the cache for writing, with room for the archive; false, with a warning,
    // to fall back to memory.
    bool ChooseCacheTarget(ArchiveStorageConverter& converter);
    bool ChooseMemoryTarget(ArchiveStorageConverter& converter);
    // The finished temporary folder moved into place as the cache entry, described and indexed.
    bool WriteCacheEntry();
    void ReleaseTargetCache();

    FileAccessor m_LockFile;        // holds "__lock" of the folder being written
    ArchiveStorageConverter* m_Converter = nullptr; // guarded by m_ConverterMutex
    mutable Mutex m_ConverterMutex;
    std::atomic<float> m_ConversionProgress{0.0f};
    std::atomic<uint64_t> m_ArchiveSize{0}; // while a converter has read the header
    bool m_ThreadedConverter;
};

class AssetBundleLoadFromFileAsyncOperation final : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    // Named by the path's last component; returned with the caller's reference. The open (and any
    // conversion) runs on the background job queue, on the calling thread when there is none.
    static AssetBundleLoadFromFileAsyncOperation* LoadFromFileAsync(const char* path, uint32_t crc, uint64_t offset);

    // Any thread: whether a file load's background part (open, conversion, queueing) still runs, and
    // a wait until none does. A stepped frame waits so that a load spans the same frames on every
    // machine.
    static bool HasBackgroundWork();
    static void WaitForBackgroundWork();
    // Main thread: each LoadFromFileAsync waits for the background part it started (a stepped run, so
    // that a failure is known in the frame that asked, whatever the workers' timing).
    static void SetWaitsForBackgroundPart(bool wait);

private:
    AssetBundleLoadFromFileAsyncOperation(const char* path, uint32_t crc, uint64_t offset);
    ~AssetBundleLoadFromFileAsyncOperation() override = default;
    bool CancelDropsBackgroundReference() const override { return false; }
    // The direct open, or the file read in pieces through the conversion; then the preload
    // manager's queue, and the background part's reference dropped.
    static void OpenInBackground(void* userData);
    void ConvertFile();

    core::string m_Path;
    uint64_t m_Offset;
};

class AssetBundleLoadFromMemoryAsyncOperation final : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    // The bundle of the bytes, finished at once ("Memory" in messages, a failure logged); null for
    // none or an empty array.
    static AssetBundle* LoadFromMemory(const void* bytes, size_t size, uint32_t crc);
    // An operation to feed in pieces (FeedChunk, FinishConversion), then finish (FinishNow); with the
    // caller's reference.
    static AssetBundleLoadFromMemoryAsyncOperation* Create(uint32_t crc);

private:
    explicit AssetBundleLoadFromMemoryAsyncOperation(uint32_t crc);
    ~AssetBundleLoadFromMemoryAsyncOperation() override = default;
};

class AssetBundleLoadFromCacheAsyncOperation final : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    // A download's load, cached under the URL, name and version (the caching manager made when
    // needed); named by the URL's last component. Returned with the caller's reference and the
    // download's: the feeder drops the latter with EndFeeding once it has fed everything (or tried the
    // cache), holding a reference of its own while it feeds (a cancel may drop the download's first).
    static AssetBundleLoadFromCacheAsyncOperation* Create(const char* url, const char* bundleName, const Hash128& version,
                                                          uint32_t crc);
    // The cached entry opened instead of any download; false when there is none (a damaged writable
    // entry is deleted). A read-only cache's entry is read where it lies.
    bool TryLoadFromCache() override;

private:
    AssetBundleLoadFromCacheAsyncOperation(const char* url, const char* bundleName, const Hash128& version, uint32_t crc);
    ~AssetBundleLoadFromCacheAsyncOperation() override = default;

    core::string m_URL;
    core::string m_BundleName;
    Hash128 m_Version;
};
