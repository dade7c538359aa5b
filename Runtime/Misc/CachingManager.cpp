/*
 * Stores entries, named by bundle or address plus version, in folders under one or more cache
 * roots, and evicts entries when room is needed. Each Cache has an in-memory index that its own
 * thread builds from the folders and m_Mutex guards; it supplies the oldest timestamp for the root
 * info, the order of eviction and the lookups in read-only caches. Small "__info" text files carry
 * timestamps and file lists between runs. The manager holds the list of caches, one of them the
 * default and one the target for writing; a lookup asks each in turn, then tries to adopt an entry
 * stored under the legacy name.
 */
#include "Runtime/Misc/CachingManager.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Misc/CachingUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/SHA1.h"
#include "Runtime/Utilities/WordNumbers.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileListEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <utility>
#include <cinttypes>
#include <map>

namespace CachingManagerCpp
{
constexpr const char* kInfoFileName = "__info";
constexpr const char* kLockFileName = "__lock";
constexpr const char* kRootFolderName = "QuarnCache";
constexpr const char* kTempFolderName = "Temp";
constexpr const char* kDefaultCacheName = "Shared";
// Written as the second line of the root info; a lower number there makes ParseRootInfo fail.
constexpr int32_t kRootInfoVersion = 1;
constexpr int32_t kTemporaryPathAttempts = 100;
// The file-system flags the index files get (the device's backup exclusion).
constexpr uint32_t kInfoFileFlags = 10;
// The scan's listing of the cache's own level: folders only (its "__info" is no entry).
constexpr uint32_t kTopLevelListing = kEnumerateSkipHiddenFiles | kEnumerateSkipVisibleFiles;

// Only counts up, so a cache made after others were released still gets a number of its own.
std::atomic<int32_t> s_NextCacheNumber{0};
std::atomic<CachingManager*> s_Manager{nullptr};

// The non-empty lines of the text.
dynamic_array<core::string_ref> NonEmptyLines(core::string_ref text)
{
    dynamic_array<core::string_ref> lines(kMemTempAlloc);
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.view().find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // "a\n\nb" gives "a" and "b": at the second newline end equals start and nothing is added.
        // The results point into text, which has to outlive them.
        if (end > start)
            lines.push_back(core::string_ref(text.data() + start, end - start));
        start = end + 1;
    }
    return lines;
}

bool WriteWholeFile(const core::string& path, const core::string& text)
{
    FileAccessor file;
    uint64_t written = 0;
    // A short write counts as a failure, although the file may then hold part of the text.
    const bool done = file.Open(path, FileOpenMode::Write) && file.Write(text.size(), text.c_str(), written) &&
                      written == text.size();
    file.Close();
    if (done)
        SetFileFlags(path, kInfoFileFlags, kInfoFileFlags);
    return done;
}

// "scheme://host/a/b": letters, then "://".
bool IsURL(core::string_ref text)
{
    const size_t colon = text.view().find("://");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    return std::all_of(text.data(), text.data() + colon, [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The folders below folder that directly hold files, with their files' total size, in path order.
void CollectEntryFolders(const core::string& folder, uint32_t options, std::map<core::string, uint64_t>& folders)
{
    FileList list(kMemDynamicArray);
    GetFileSystem().Enumerate(folder.c_str(), list, false, options);
    uint64_t total = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        // The options apply to this level alone. Subfolders are listed in full, so their files are
        // counted even when the top level lists folders only.
        if (list[i].isDirectory)
            CollectEntryFolders(core::string(list[i].path), kEnumerateAll, folders);
        else
            total += GetFileLength(list[i].path);
    }
    // Sizes are not added to the parent: with a/x of 10 bytes and a/b/y of 5, "a" gets 10 and
    // "a/b" gets 5. A folder whose own files total zero bytes is left out.
    if (total != 0)
        folders[folder] = total;
}

// The entries of the temporary folder that no writer holds go.
void CleanTemporaryFolder()
{
    const core::string temp = GetCachingPath(kTempFolderName, false);
    if (temp.empty() || !IsDirectoryCreated(temp))
        return;
    FileList list(kMemDynamicArray);
    GetFileSystem().Enumerate(temp.c_str(), list, false, kEnumerateAll);
    for (size_t i = 0; i < list.size(); ++i)
    {
        const core::string lock = AppendPathName(list[i].path, kLockFileName);
        if (IsFileCreated(lock) && IsFileLocked(lock))
            continue;
        DeleteIfExists(list[i].path, true);
    }
}
} // namespace CachingManagerCpp

bool ParseRootInfo(core::string_ref text, uint64_t& expiration, uint64_t& oldestTimestamp)
{
    const dynamic_array<core::string_ref> lines = CachingManagerCpp::NonEmptyLines(text);
    if (lines.empty())
        return false;
    // Assigned before the version is checked, so it may have changed even when the result is
    // false; StartReadCacheIndex takes it over only on success.
    expiration = static_cast<uint64_t>(static_cast<int64_t>(StringToInt(lines[0])));
    // A single line holding just the expiration is accepted, and oldestTimestamp keeps the
    // caller's value.
    if (lines.size() == 1)
        return true;
    if (StringToInt(lines[1]) < CachingManagerCpp::kRootInfoVersion || lines.size() < 3)
        return false;
    oldestTimestamp = static_cast<uint64_t>(static_cast<int64_t>(StringToInt(lines[2])));
    return true;
}

bool ParseEntryInfo(core::string_ref text, int32_t& timestamp, dynamic_array<core::string>* fileNames)
{
    const dynamic_array<core::string_ref> lines = CachingManagerCpp::NonEmptyLines(text);
    // An entry's file starts with a negative number, which WriteEntryInfo writes as -1; anything
    // from 0 up is refused.
    if (lines.size() < 2 || StringToInt(lines[0]) >= 0)
        return false;
    // Assigned before the remaining checks, so it can be set although the result is false.
    // AddEntry ignores the result and uses this value alone.
    timestamp = StringToInt(lines[1]);
    if (lines.size() < 3)
        return false;
    if (fileNames == nullptr)
        return true;
    const int32_t count = StringToInt(lines[2]);
    fileNames->clear();
    if (lines.size() < 4)
        return false;
    if (count <= 0)
        return true;
    // Only the lines present are taken: a count larger than the file is a malformed entry.
    const size_t listed = std::min(static_cast<size_t>(count), lines.size() - 3);
    for (size_t i = 0; i < listed; ++i)
        fileNames->emplace_back(lines[3 + i].data(), lines[3 + i].size());
    // With a count of 5 and six lines in the file, min(5, 6 - 3) = 3 names are taken and the
    // result is false; those three stay in fileNames.
    return listed == static_cast<size_t>(count);
}

bool ReadRootInfo(const core::string& folder, uint64_t& expiration, uint64_t& oldestTimestamp)
{
    core::string text(kMemTempAlloc);
    return ReadStringFromFile(text, AppendPathName(folder, CachingManagerCpp::kInfoFileName).c_str()) &&
           ParseRootInfo(text, expiration, oldestTimestamp);
}

bool ReadEntryInfo(const core::string& folder, int32_t& timestamp, dynamic_array<core::string>* fileNames)
{
    core::string text(kMemTempAlloc);
    return ReadStringFromFile(text, AppendPathName(folder, CachingManagerCpp::kInfoFileName).c_str()) &&
           ParseEntryInfo(text, timestamp, fileNames);
}

size_t WriteEntryInfo(const core::string& folder, const dynamic_array<core::string>& fileNames, int32_t timestamp)
{
    // The layout ParseEntryInfo reads: marker, timestamp, count, then one name per line. A name
    // must not contain a newline, since each line is read back as one name.
    core::string text = Format("-1\n%i\n%zu\n", timestamp, fileNames.size());
    for (const core::string& name : fileNames)
    {
        text += name;
        text += "\n";
    }
    // The text is not empty, so a size of 0 can only mean a failed write.
    return CachingManagerCpp::WriteWholeFile(AppendPathName(folder, CachingManagerCpp::kInfoFileName), text) ? text.size()
                                                                                                           : 0;
}

size_t WriteEntryInfoNow(const core::string& folder, const dynamic_array<core::string>& fileNames)
{
    return WriteEntryInfo(folder, fileNames, static_cast<int32_t>(GetCurrentTimeSeconds()));
}

core::string MakeEntryRelativePath(core::string_ref url, core::string_ref bundleName, const Hash128& version)
{
    core::string name(bundleName.data(), bundleName.size());
    if (name.empty())
    {
        core::string address(url.data(), url.size());
        std::replace(address.begin(), address.end(), '\\', '/');
        // Cut before the last component is taken, because a slash inside the query would otherwise
        // end the name: the address above would yield "2".
        const size_t query = address.find('?');
        if (query != core::string::npos)
            address.resize(query);
        name = DeletePathNameExtension(GetLastPathNameComponent(address));
    }
    return AppendPathName(name, Hash128ToString(version));
}

core::string MakeLegacyEntryName(core::string_ref url, const Hash128& version)
{
    core::string text = GetLastPathNameComponent(url);
    const size_t query = text.find('?');
    if (query != core::string::npos)
        text.resize(query);
    // A default version adds nothing, so the digest is then that of the file name alone. The
    // digest names folders already on disk, so any change to the hashed text would make them
    // unfindable.
    if (!(version == Hash128()))
        text += Hash128ToString(version);
    return SHA1HexDigest(text.c_str(), text.size());
}

int32_t CacheEntryVersionNumber(core::string_ref folder)
{
    // "scene@12" gives 12 and "a@3@7" gives 7, as the last @ counts; a name without one gives 0.
    const core::string name = GetLastPathNameComponent(folder);
    const size_t at = name.rfind('@');
    return at == core::string::npos ? 0 : StringToInt(core::string_ref(name.c_str() + at + 1, name.size() - at - 1));
}

core::string GetCachingPath(const char* subFolder, bool create)
{
    // Without a library folder the path is empty, and callers have to test for that, as
    // AddDefaultCache does before it starts a scan.
    const char* library = LibraryFolderPath();
    if (library == nullptr || library[0] == '\0')
        return core::string();
    const core::string root = AppendPathName(library, CachingManagerCpp::kRootFolderName);
    const bool bare = subFolder == nullptr || subFolder[0] == '\0';
    const core::string path = bare ? root : AppendPathName(root, subFolder);
    // With create set, the caller gets the result of EnsureDirectoryExists, whose empty value is
    // treated as failure.
    return create ? EnsureDirectoryExists(path.c_str()) : path;
}

core::string GetCachingTempDirectory()
{
    const core::string temp = GetCachingPath(CachingManagerCpp::kTempFolderName, true);
    QUARN_FAIL_RETURN_IF(temp.empty(), temp, "Failed to get Caching Temp directory!");
    return CreateTemporaryCacheDirectory((temp + "/").c_str(), CachingManagerCpp::kTemporaryPathAttempts);
}

// --- Cache ---

Cache::Cache(const char* name, const char* path, uint64_t maximumBytes, bool readOnly)
    : m_Number(CachingManagerCpp::s_NextCacheNumber.fetch_add(1)), m_ReadOnly(readOnly), m_Name(name),
      m_Path(path), m_MaximumBytes(maximumBytes), m_ConfiguredMaximumBytes(maximumBytes)
{
    m_Thread.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    // The scan thread works on this object, so it has to be stopped and joined before any member
    // is destroyed.
    WaitForReadCacheIndex(true);
}

void Cache::Release()
{
    // The last release runs the destructor and can therefore block until the scan thread has
    // ended.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        QUARN_DELETE(this, kMemFile);
}

void Cache::StartReadCacheIndex()
{
    // An earlier scan is joined before anything is reset. Clearing the stop flag while that thread
    // still ran could let it carry on and add its entries to the new index.
    WaitForReadCacheIndex(true);
    // The value for a cache without a readable root info; a stored expiration replaces it below.
    m_ExpirationTime = static_cast<uint64_t>(GetCurrentTimeSeconds() + m_ExpirationDelay);
    uint64_t expiration = 0;
    uint64_t oldest = 0;
    if (ReadRootInfo(m_Path, expiration, oldest))
        m_ExpirationTime = expiration;
    m_IndexReady.store(false, std::memory_order_release);
    m_StopRequested.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BytesUsed = 0;
        m_Index.clear();
    }
    m_Thread.Run(&Cache::ReadCacheIndexThread, this);
}

void Cache::WaitForReadCacheIndex(bool stop)
{
    // With stop false the call waits for the whole scan; with stop true the scan ends at its next
    // entry. The listing of the folders does not look at the flag, so even a stopped scan finishes
    // that part first.
    if (stop)
        m_StopRequested.store(true, std::memory_order_release);
    m_Thread.WaitForExit(false);
}

void* Cache::ReadCacheIndexThread(void* userData)
{
    static_cast<Cache*>(userData)->ScanFolder();
    return nullptr;
}

void Cache::ScanFolder()
{
    std::map<core::string, uint64_t> folders;
    CachingManagerCpp::CollectEntryFolders(m_Path, CachingManagerCpp::kTopLevelListing, folders);
    folders.erase(m_Path);
    for (const auto& [folder, size] : folders)
    {
        if (m_IndexReady.load(std::memory_order_acquire) || m_StopRequested.load(std::memory_order_acquire))
            break;
        AddEntry(folder, static_cast<int32_t>(size));
    }
    // Reached after an early stop too: the root info is then written from the entries added so
    // far, and the index counts as ready.
    Mutex::AutoLock lock(m_Mutex);
    WriteRootInfoLocked();
    m_IndexReady.store(true, std::memory_order_release);
}

bool Cache::IsExpired(int32_t timestamp) const
{
    // Timestamp 0 stands for unknown and does not expire. With a delay of 100 and a current time
    // of 1000, 899 is expired and 900 is not.
    return timestamp > 0 && timestamp < GetCurrentTimeSeconds() - m_ExpirationDelay;
}

void Cache::AddEntry(const core::string& folder, int64_t size)
{
    int32_t timestamp = 0;
    // A missing info file leaves the timestamp at 0, so such a folder is still indexed and
    // counted.
    ReadEntryInfo(folder, timestamp, nullptr);
    if (IsExpired(timestamp))
    {
        // An expired entry stays out of the index either way, but a read-only cache leaves its
        // folder on disk.
        if (!m_ReadOnly)
            DeleteIfExists(folder.c_str(), true);
        return;
    }
    // Taken only now, so that reading and deleting files does not hold up threads waiting for the
    // index.
    Mutex::AutoLock lock(m_Mutex);
    m_BytesUsed += static_cast<uint64_t>(size);
    m_Index.insert(Entry{folder, size, CacheEntryVersionNumber(folder), timestamp});
}

void Cache::WriteRootInfo()
{
    Mutex::AutoLock lock(m_Mutex);
    WriteRootInfoLocked();
}

void Cache::WriteRootInfoLocked()
{
    // The caller must hold m_Mutex, as ScanFolder and WriteRootInfo do. A read-only cache, or one
    // whose folder is gone, writes nothing.
    if (m_ReadOnly || !IsDirectoryCreated(m_Path))
        return;
    // The first index entry is taken as the oldest, so this depends on the index being ordered by
    // timestamp; an empty index writes 0.
    const uint64_t oldest = m_Index.empty() ? 0 : static_cast<uint64_t>(m_Index.begin()->timestamp);
    const core::string text = Format("%" PRIu64 "\n%d\n%" PRIu64 "\n", m_ExpirationTime,
                                     CachingManagerCpp::kRootInfoVersion, oldest);
    CachingManagerCpp::WriteWholeFile(AppendPathName(m_Path, CachingManagerCpp::kInfoFileName), text);
}

core::string Cache::GetEntryPath(core::string_ref relativePath, bool create) const
{
    const core::string path = AppendPathName(m_Path, relativePath);
    return create ? EnsureDirectoryExists(path.c_str()) : path;
}

bool Cache::FindEntry(core::string_ref relativePath, core::string& entryPath, dynamic_array<core::string>& fileNames)
{
    core::string relative(relativePath.data(), relativePath.size());
    if (CachingManagerCpp::IsURL(relativePath))
        relative = AppendPathName(GetLastPathNameComponent(DeleteLastPathNameComponent(relativePath)),
                                  GetLastPathNameComponent(relativePath));
    const core::string folder = AppendPathName(m_Path, relative);
    if (m_ReadOnly)
    {
        // The folder is given too: without it a found entry could not be opened.
        Mutex::AutoLock lock(m_Mutex);
        // A read-only cache is answered from the index and not from disk, so an entry the scan has
        // not reached yet is not found. fileNames is left as it was.
        const bool found =
            std::any_of(m_Index.begin(), m_Index.end(), [&](const Entry& entry) { return entry.path == folder; });
        if (found)
            entryPath = folder;
        return found;
    }
    fileNames.clear();
    // Set before the info file is read, so only the return value tells whether there is an entry.
    entryPath = folder;
    int32_t timestamp = 0;
    return ReadEntryInfo(folder, timestamp, &fileNames);
}

void Cache::UpdateEntryTimestamp(const core::string& folder, int64_t time)
{
    Mutex::AutoLock lock(m_Mutex);
    for (auto entry = m_Index.begin(); entry != m_Index.end(); ++entry)
        if (entry->path == folder)
        {
            // An element of an ordered set cannot be changed in place, so the entry is copied,
            // erased and inserted again at its new position. The copy has to precede the erase,
            // and the return is needed because the erase invalidates the loop's iterator.
            Entry updated = *entry;
            updated.timestamp = time;
            m_Index.erase(entry);
            m_Index.insert(updated);
            return;
        }
}

uint64_t Cache::GetFreeSpace() const
{
    Mutex::AutoLock lock(m_Mutex);
    return GetFreeSpaceLocked();
}

uint64_t Cache::GetFreeSpaceLocked() const
{
    // Compared before subtracting because the values are unsigned: a maximum of 100 with 130 used
    // gives 0 instead of wrapping to a huge number.
    uint64_t free = m_BytesUsed < m_MaximumBytes ? m_MaximumBytes - m_BytesUsed : 0;
    uint64_t volume = 0;
    // When the volume's space cannot be read, the cache's own limit decides alone.
    if (GetFileSystem().GetFreeSpace(m_Path.c_str(), volume))
        free = std::min(free, volume);
    return free;
}

bool Cache::MakeRoom(uint64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    uint64_t free = GetFreeSpaceLocked();
    // A read-only cache only reports whether the space is there; it evicts nothing.
    if (m_ReadOnly)
        return free >= bytes;
    // Evicts from the front of the index until enough is free. With a maximum of 100, 130 used and
    // 20 wanted, free starts at 0; removing 40 leaves 90 used and 10 free, and removing 15 more
    // leaves 75 used and 25 free, which ends the loop if the volume has that much.
    for (auto entry = m_Index.begin(); entry != m_Index.end() && free < bytes;)
    {
        // The deletion stands last so that it runs only when the other tests pass. An entry that
        // fails a test stays in the index, and the walk moves on to the next one.
        const bool removable = IsDirectoryCreated(entry->path) && m_InUse.count(entry->path) == 0 &&
                               !IsFileLocked(entry->path) && DeleteIfExists(entry->path.c_str(), true);
        if (!removable)
        {
            ++entry;
            continue;
        }
        // Capped so that the unsigned total cannot fall below zero and wrap.
        m_BytesUsed -= std::min(m_BytesUsed, static_cast<uint64_t>(entry->size));
        entry = m_Index.erase(entry);
        // Measured again rather than grown by the entry's size: a cache over its maximum gains only
        // what brings it back below.
        free = GetFreeSpaceLocked();
    }
    // A false result undoes nothing: entries removed on the way stay removed.
    return free >= bytes;
}

void Cache::MarkEntryInUse(const core::string& path)
{
    // A copy of the cache's own: the caller's text may be another thread's temporary memory.
    core::string kept(path, kMemFile);
    Mutex::AutoLock lock(m_Mutex);
    m_InUse.insert(std::move(kept));
}

bool Cache::UnmarkEntryInUse(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    // Erasing by key clears the mark however often it was set, so marks are not counted per user.
    return m_InUse.erase(path) != 0;
}

void Cache::SetMaximumBytes(uint64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    // Lowering the limit evicts nothing here; the next MakeRoom applies it.
    m_MaximumBytes = bytes;
    m_ConfiguredMaximumBytes = bytes;
}

uint64_t Cache::GetBytesUsed() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

dynamic_array<Cache::Entry> Cache::GetEntries() const
{
    Mutex::AutoLock lock(m_Mutex);
    // A snapshot, so the caller can walk it without the lock while the index changes. It lives in
    // temporary memory and suits short use only.
    dynamic_array<Entry> entries(kMemTempAlloc);
    entries.assign(m_Index.begin(), m_Index.end());
    return entries;
}

// --- CachingManager ---

void CachingManager::Initialize()
{
    // Drops the caches of an earlier call, so that initializing again does not list them twice.
    ReleaseCaches();
    AddDefaultCache(CachingManagerCpp::kDefaultCacheName, Cache::kUnlimitedBytes);
    CachingManagerCpp::CleanTemporaryFolder();
    m_Compression = true;
}

Cache* CachingManager::AddDefaultCache(const char* name, uint64_t maximumBytes)
{
    const core::string path = GetCachingPath(name, true);
    Cache* cache = QUARN_NEW_ARGS(Cache, kMemFile, name, path.c_str(), maximumBytes, false);
    m_Caches.push_back(cache);
    // The same cache becomes both the default and the writing target, replacing whatever held
    // those roles; AddCache leaves both alone.
    m_DefaultCache = cache;
    m_CacheForWriting = cache;
    // Without a root there is nothing to scan: the index is ready and empty.
    if (!path.empty())
        cache->StartReadCacheIndex();
    return cache;
}

Cache* CachingManager::AddCache(const char* name, const char* path, uint64_t maximumBytes, bool readOnly)
{
    Cache* cache = QUARN_NEW_ARGS(Cache, kMemFile, name, path, maximumBytes, readOnly);
    m_Caches.push_back(cache);
    if (path != nullptr && path[0] != '\0')
        cache->StartReadCacheIndex();
    return cache;
}

core::string CachingManager::GetEntryPathForWriting(const Cache& target, core::string_ref entryName) const
{
    const core::string lastTwo = AppendPathName(GetLastPathNameComponent(DeleteLastPathNameComponent(entryName)),
                                                GetLastPathNameComponent(entryName));
    // Writes for a read-only target are redirected to the default cache, under the last two parts
    // of the name; with no default the path is empty.
    if (target.IsReadOnly())
        return m_DefaultCache != nullptr ? AppendPathName(m_DefaultCache->GetPath(), lastTwo) : core::string();
    return target.GetEntryPath(CachingManagerCpp::IsURL(entryName) ? core::string_ref(lastTwo) : entryName, false);
}

bool CachingManager::FindCachedEntry(core::string_ref url, core::string_ref bundleName, const Hash128& version,
                                     Cache*& cache, core::string& entryPath, dynamic_array<core::string>& fileNames)
{
    const core::string relative = MakeEntryRelativePath(url, bundleName, version);
    // Caches are asked in the order they were added, and the first hit wins.
    for (Cache* candidate : m_Caches)
        if (candidate->FindEntry(relative, entryPath, fileNames))
        {
            cache = candidate;
            return true;
        }
    cache = nullptr;
    // The legacy name is derived from the address, so without one there is nothing further to try.
    if (url.empty() || m_DefaultCache == nullptr || m_CacheForWriting == nullptr)
        return false;
    core::string legacyPath(kMemTempAlloc);
    if (!m_DefaultCache->FindEntry(MakeLegacyEntryName(url, version), legacyPath, fileNames) || legacyPath.empty())
        return false;
    // The path is asked for without creating it. Only its parent folder is made, because the
    // legacy folder itself is moved to this place.
    const core::string target = m_CacheForWriting->GetEntryPath(relative, false);
    if (EnsureDirectoryExists(DeleteLastPathNameComponent(target).c_str()).empty() ||
        !MoveCacheFile(legacyPath.c_str(), target.c_str()))
        return false;
    // Set only after the move has succeeded, so a failed adoption leaves cache null.
    cache = m_CacheForWriting;
    entryPath = target;
    return true;
}

bool CachingManager::UnmarkEntryInUse(const core::string& path)
{
    // Stops at the first cache that held the mark; later caches are not touched.
    return std::any_of(m_Caches.begin(), m_Caches.end(), [&](Cache* cache) { return cache->UnmarkEntryInUse(path); });
}

void CachingManager::ReleaseCaches()
{
    // Gives back the manager's reference, so a cache that is retained elsewhere lives on. The two
    // role pointers borrow from the list and have to be nulled along with it.
    for (Cache* cache : m_Caches)
        cache->Release();
    m_Caches.clear();
    m_DefaultCache = nullptr;
    m_CacheForWriting = nullptr;
}

CachingManager& GetCachingManager()
{
    using CachingManagerCpp::s_Manager;
    if (s_Manager.load(std::memory_order_acquire) == nullptr)
        s_Manager.store(QUARN_NEW(CachingManager, kMemFile), std::memory_order_release);
    return *s_Manager.load(std::memory_order_acquire);
}

CachingManager* FindCachingManager()
{
    // Creates nothing, unlike GetCachingManager, so callers have to handle null.
    return CachingManagerCpp::s_Manager.load(std::memory_order_acquire);
}

bool IsCachingCompressionEnabled()
{
    const CachingManager* manager = FindCachingManager();
    // Without a manager the answer is true, the same value Initialize sets, and asking does not
    // create one.
    return manager == nullptr || manager->IsCompressionEnabled();
}

void CleanupCachingManager()
{
    // The pointer is swapped out before the deletion, so FindCachingManager gives null while the
    // manager is being destroyed.
    CachingManager* manager = CachingManagerCpp::s_Manager.exchange(nullptr, std::memory_order_acq_rel);
    QUARN_DELETE(manager, kMemFile);
}
