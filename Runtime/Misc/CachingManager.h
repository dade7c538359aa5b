#pragma once
// The bundle cache: downloaded bundles under the Library folder's "QuarnCache", one folder per bundle
// name and version, each with a text index file "__info". A cache scans its folder on a thread of its
// own ("ReadCacheIndex"), deleting entries unused past its expiration delay, indexing the rest oldest
// first, and makes room by deleting the oldest that nothing uses or locks. The caching manager holds the
// caches, finds entries by URL, name and version, and gives writers temporary folders below "Temp".
// Threads: a cache's index, bytes used and in-use set are guarded by its mutex; its reference count
// is atomic. The manager is made and torn down on the main thread; its lookups run on any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <set>

// --- the index files ("__info") ---
// The root file's text: expiration time, format version, oldest timestamp. False when it is not one.
bool ParseRootInfo(core::string_ref text, uint64_t& expiration, uint64_t& oldestTimestamp);
// The entry file's text: its timestamp and, when fileNames is given, the files it lists.
bool ParseEntryInfo(core::string_ref text, int32_t& timestamp, dynamic_array<core::string>* fileNames);
// The "__info" of the folder read and parsed; false when it is missing or malformed.
bool ReadRootInfo(const core::string& folder, uint64_t& expiration, uint64_t& oldestTimestamp);
bool ReadEntryInfo(const core::string& folder, int32_t& timestamp, dynamic_array<core::string>* fileNames);
// Writes the folder's entry "__info"; the text's length, 0 when it could not be written.
size_t WriteEntryInfo(const core::string& folder, const dynamic_array<core::string>& fileNames, int32_t timestamp);
size_t WriteEntryInfoNow(const core::string& folder, const dynamic_array<core::string>& fileNames);

// "<name>/<32 hexadecimal digits of the version>", the name being the bundle name, else the URL's last
// path component before any "?", without its extension.
core::string MakeEntryRelativePath(core::string_ref url, core::string_ref bundleName, const Hash128& version);
// The name of an entry of the older layout: the 40 hexadecimal digits of the SHA-1 of the URL's last path
// component before any "?", followed by the version's digits unless the version is zero.
core::string MakeLegacyEntryName(core::string_ref url, const Hash128& version);
// The decimal number after the last "@" of the folder's name; 0 without one.
int32_t CacheEntryVersionNumber(core::string_ref folder);
// The cache root ("QuarnCache" in the Library folder) joined with the sub-folder, created when asked;
// empty without a Library folder or when it cannot be created.
core::string GetCachingPath(const char* subFolder, bool create);
// A new unique folder below the root's "Temp" ("Failed to get Caching Temp directory!" and empty
// without a root).
core::string GetCachingTempDirectory();

class Cache
{
public:
    // One cached bundle: its folder, the bytes of its files, the version number of its name, its last use.
    struct Entry
    {
        core::string path;
        int64_t size = 0;
        int32_t version = 0;
        int64_t timestamp = 0;
    };

    static constexpr int32_t kDefaultExpirationDelay = 12960000; // 150 days
    static constexpr uint64_t kUnlimitedBytes = 0x7fffffffffffffffull;

    // The reference count starts at 1 (the caller's).
    Cache(const char* name, const char* path, uint64_t maximumBytes, bool readOnly);
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;
    // Through Release only: waits for the scan first.
    ~Cache();
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // Reads the root file's expiration time and starts the scan; the index fills while it runs.
    void StartReadCacheIndex();
    // Waits for the scan to end (and asks it to stop early with stop).
    void WaitForReadCacheIndex(bool stop);
    bool IsIndexReady() const { return m_IndexReady.load(std::memory_order_acquire); }
    // For a writable cache whose folder exists; failures are silent.
    void WriteRootInfo();

    // The cache's folder joined with the relative path, created when asked (empty when that fails).
    core::string GetEntryPath(core::string_ref relativePath, bool create) const;
    // A writable cache reads the entry's "__info"; a read-only one answers from its index. entryPath
    // is the entry's folder.
    bool FindEntry(core::string_ref relativePath, core::string& entryPath, dynamic_array<core::string>& fileNames);
    // Indexes a folder of that size, or deletes it when its last use is past the expiration delay (a
    // read-only cache leaves such a folder in place, unindexed).
    void AddEntry(const core::string& folder, int64_t size);
    void UpdateEntryTimestamp(const core::string& folder, int64_t time);
    // What the maximum leaves, limited by the volume's free bytes when the file system tells them.
    uint64_t GetFreeSpace() const;
    // Deletes the oldest entries nothing uses or locks until the bytes fit; whether they do. A
    // read-only cache deletes nothing.
    bool MakeRoom(uint64_t bytes);
    void MarkEntryInUse(const core::string& path);
    // False when the path was not marked.
    bool UnmarkEntryInUse(const core::string& path);

    const core::string& GetName() const { return m_Name; }
    const core::string& GetPath() const { return m_Path; }
    bool IsReadOnly() const { return m_ReadOnly; }
    int32_t GetNumber() const { return m_Number; }
    uint64_t GetExpirationTime() const { return m_ExpirationTime; }
    int32_t GetExpirationDelay() const { return m_ExpirationDelay; }
    void SetExpirationDelay(int32_t seconds) { m_ExpirationDelay = seconds; }
    uint64_t GetMaximumBytes() const { return m_MaximumBytes; }
    void SetMaximumBytes(uint64_t bytes);
    uint64_t GetBytesUsed() const;
    // A copy of the index, oldest first.
    dynamic_array<Entry> GetEntries() const;

private:
    struct OlderFirst
    {
        bool operator()(const Entry& a, const Entry& b) const { return a.timestamp < b.timestamp; }
    };

    static void* ReadCacheIndexThread(void* userData);
    void ScanFolder();
    void WriteRootInfoLocked();
    uint64_t GetFreeSpaceLocked() const;
    bool IsExpired(int32_t timestamp) const;

    std::atomic<int32_t> m_References{1};
    int32_t m_Number;
    bool m_ReadOnly;
    core::string m_Name;
    core::string m_Path;
    uint64_t m_ExpirationTime = 2147483647;
    uint64_t m_BytesUsed = 0;      // guarded by m_Mutex
    uint64_t m_MaximumBytes;       // guarded by m_Mutex
    uint64_t m_ConfiguredMaximumBytes;
    int32_t m_ExpirationDelay = kDefaultExpirationDelay;
    Thread m_Thread;
    std::atomic<bool> m_StopRequested{false};
    mutable Mutex m_Mutex;
    std::atomic<bool> m_IndexReady{false};
    std::multiset<Entry, OlderFirst> m_Index; // guarded by m_Mutex; equal timestamps in insertion order
    std::set<core::string> m_InUse;           // guarded by m_Mutex
};

class CachingManager
{
public:
    CachingManager() { Initialize(); }
    ~CachingManager() { ReleaseCaches(); }
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Releases every cache, makes the default cache "Shared" (unlimited), cleans the temporary folder
    // (but for the folders whose "__lock" a writer holds) and turns compression on.
    void Initialize();
    // The new cache at the root's sub-folder of that name, scanning, and the cache for writing.
    Cache* AddDefaultCache(const char* name, uint64_t maximumBytes);
    // A further cache over a folder of its own (one that the application ships, read-only), scanning,
    // asked after those added before it. The manager keeps the reference.
    Cache* AddCache(const char* name, const char* path, uint64_t maximumBytes, bool readOnly);
    // One of the manager's caches; a read-only one sends new entries to the default cache's folder.
    void SetCacheForWriting(Cache* cache) { m_CacheForWriting = cache; }
    // Where a new entry of that relative name written for the target cache goes: in the default
    // cache's folder for a read-only target, else the target's path for the name (its last folder and
    // last component for a URL).
    core::string GetEntryPathForWriting(const Cache& target, core::string_ref entryName) const;
    // The first cache holding the entry (the manager keeps the reference); else, for a URL, an entry of
    // the older layout in the default cache, moved into place in the cache for writing.
    bool FindCachedEntry(core::string_ref url, core::string_ref bundleName, const Hash128& version, Cache*& cache,
                         core::string& entryPath, dynamic_array<core::string>& fileNames);
    bool UnmarkEntryInUse(const core::string& path);
    Cache* GetCacheForWriting() const { return m_CacheForWriting; }
    Cache* GetDefaultCache() const { return m_DefaultCache; }
    bool IsCompressionEnabled() const { return m_Compression; }
    void SetCompressionEnabled(bool compression) { m_Compression = compression; }
    void ReleaseCaches();

private:
    dynamic_array<Cache*> m_Caches{kMemFile};
    Cache* m_CacheForWriting = nullptr;
    Cache* m_DefaultCache = nullptr;
    bool m_Compression = false;
};

// Made (and initialised) on first use. Main thread.
CachingManager& GetCachingManager();
// The manager when one is made, else null (nothing is made). Any thread.
CachingManager* FindCachingManager();
// The manager's compression switch, without making a manager: on until one turns it off. Any thread.
bool IsCachingCompressionEnabled();
// Shutdown: the manager and its caches go.
void CleanupCachingManager();
