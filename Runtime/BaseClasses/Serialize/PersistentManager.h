#pragma once
// Where serialized files and live objects meet. Every file path gets a global file index; files are
// opened on demand; the Remapper gives the objects stored in files their instance IDs; references
// met while an object is read are translated from the file's own numbering to instance IDs; objects
// are read on demand by instance ID or in batches, kept in the activation queue until the main thread
// integrates them, reloaded, forgotten when destroyed, and their files closed when nothing needs
// them. One instance per process; it installs the hooks through which PPtr dereferences and
// GetOrLoadObject load from files. Threads and the order of its locks: at the class.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/BaseClasses/Serialize/ActivationQueue.h"
#include "Runtime/BaseClasses/Serialize/Remapper.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <set>

class Object;
class SerializedFile;
struct SerializedExternalReference;
struct TypeRecord;
class AwakeFromLoadQueue;

constexpr uint32_t kLockFlagStream = 1;
constexpr uint32_t kLockFlagIntegration = 2;

// LoadFileCompletelyThreaded options.
constexpr uint32_t kLoadFileSceneLoad = 1;        // one block of IDs, objects not persistent
constexpr uint32_t kLoadFileProduceReferences = 2; // referenced objects produced as references are read

// What a batch load reports to: the progress value (scale x done / total, 1 for an empty total) and
// callbacks that see every object loaded. The loading thread calls them.
struct LoadProgress
{
    using Callback = void (*)(Object* object, void* userData);
    struct Listener
    {
        Callback callback;
        void* userData;
    };

    float* progress = nullptr;
    float scale = 1.0f;
    float done = 0.0f;
    float total = 0.0f;
    dynamic_array<Listener> listeners{kMemSerialization};

    // One object more (capped at the total), and the progress value written.
    void Step();
    void Loaded(Object* object) const;
};

struct FileIdentifier
{
    core::string pathName;
    uint32_t guid[4] = {};
    int32_t type = 0;
};

// Reading: references are translated from (local file index, path ID) to instance IDs; a PPtr that
// misses the registry reads its object on demand; integration registers the objects read and runs
// their AwakeFromLoad in class order.
//
// One instance per process (InitPathNamePersistentManager at player start, CleanupPersistentManager
// at shutdown). It installs the object registry's persistent-object hooks and the file-relative
// reference hooks of the transfers.
//
// Threads: the main thread (dereferences, integration, reload, unloading) and a loading thread
// (batch loads). Locks, always in this order: the stream lock (lock flag 1: streams, index tables,
// Remapper, paths, remaps, the active read stream), the integration lock (flag 2: the activation
// queue), then the object registry's, which is never held while either is taken (the whole order
// of the object locks: ObjectRegistry.h). Operations take the locks their caller's flags say it does
// not hold, and release only what they took. The external-set lock is taken last and alone.
class PersistentManager
{
public:
    explicit PersistentManager(MemLabelId label);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // --- the file identity of the variant (pure in the base) ---
    // options bit 0: create when new. The global file index, or -1.
    virtual int32_t InsertFileIdentifier(const FileIdentifier& identifier, uint32_t options) = 0;
    virtual int32_t InsertPathName(const char* path, bool create) = 0;
    virtual core::string PathIDToPathName(int32_t index) const = 0;
    virtual FileIdentifier PathIDToFileIdentifier(int32_t index) const = 0;

    // --- locks ---
    void Lock(uint32_t flags);
    void Unlock(uint32_t flags);
    bool TryLockIntegrationMutex();

    // --- paths and files ---
    // The open file (opened when needed, the path added when new); null when it cannot be opened.
    SerializedFile* GetSerializedFile(const char* path, uint32_t lockFlags = 0);
    bool IsStreamLoaded(const char* path);
    // Opens filePath (bytes [readOffset, readEnd), readEnd -1 for the whole file) as pathName's stream.
    bool LoadExternalStream(const char* pathName, const char* filePath, uint32_t options, size_t readOffset = 0,
                            int64_t readEnd = -1);
    void UnloadStream(const char* path, bool freeDestroyedList = true);
    bool IsStreamLoadedExternally(const char* path);
    // Closes every file that was not opened externally and has no destroyed objects; prints counts.
    void UnloadStreams();
    // An empty replacement removes the path's pair; a remapped path keeps its first replacement.
    void SetPathRemap(const char* path, const char* replacement);
    core::string GetPathName(int32_t instanceID);
    int32_t GetLoadedStreamCount();

    // --- identifiers ---
    int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t pathID);
    // Relative to the stream being read (read direction); 0 for path ID 0 or an unlisted file index.
    int32_t LocalSerializedObjectIdentifierToInstanceID(int32_t localFileIndex, int64_t pathID, uint32_t lockFlags = 0);
    // Relative to the stream being written; {0, 0} (false) without one or for IDs of no file.
    bool InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, int32_t& localFileIndex, int64_t& pathID);
    bool IsObjectAvailable(int32_t instanceID);
    const TypeRecord* GetSerializedType(int32_t instanceID);
    const TypeRecord* GetSerializedTypeAtPath(const char* path, int64_t pathID);
    // One type record (or null) per ID, appended; the second form also appends each ID's identifier.
    void GetSerializedTypes(const dynamic_array<int32_t>& instanceIDs, dynamic_array<const TypeRecord*>& types);
    void GetSerializedTypesAndIdentifiers(const dynamic_array<int32_t>& instanceIDs,
                                          dynamic_array<const TypeRecord*>& types,
                                          dynamic_array<SerializedObjectIdentifier>& identifiers);
    void GetAllFileIDs(const char* path, dynamic_array<int64_t>& pathIDs);
    void GetAllFileIDsAndTypes(const char* path, dynamic_array<int64_t>& pathIDs,
                               dynamic_array<const TypeRecord*>& types);
    void GetLoadedInstanceIDsAtPath(const char* path, dynamic_array<int32_t>& instanceIDs);
    bool UnregisterFileObjects(const char* path);
    // mode 1: the object was destroyed (its path ID is never produced from the file again).
    void MakeObjectUnpersistent(int32_t instanceID, int32_t mode);

    // --- loading ---
    // Main thread: the object, read with everything its read produced, registered and awake.
    Object* ReadObject(int32_t instanceID);
    // Any thread: the live or queued object, else an empty object produced into the queue (read
    // later in the same load).
    Object* PreallocateObjectThreaded(int32_t instanceID, uint32_t lockFlags = 0);
    void LoadObjects(const int32_t* instanceIDs, size_t count, bool sort, uint32_t lockFlags = 0,
                     LoadProgress* progress = nullptr);
    // Any thread: the object a loading thread's look-up asks for, read when it is unread. Inside a
    // read only that object is read, at once (unless its read has begun: a cycle of references), as
    // persistent as the read that asks when both are in one file, so a scene's objects stay scene
    // objects; what its read preallocates is read later by the load that runs the outer read.
    // Outside a read, LoadObjects.
    Object* GetOrLoadObjectThreadSafe(int32_t instanceID);
    // 1 when the file cannot be opened, else 0. pathIDs null: every object of the file (count -1).
    int32_t LoadFileCompletelyThreaded(const char* path, const int64_t* pathIDs, int32_t* instanceIDs, int32_t count,
                                       uint32_t options, uint32_t lockFlags = 0, LoadProgress* progress = nullptr);
    void LoadFileCompletely(const char* path);
    bool ReloadFromDisk(Object& object);

    // --- integration (main thread) ---
    Object* GetLoadedObjectFromActivationQueue(int32_t instanceID);
    // Called holding the integration lock; releases it before the object wakes. An object whose ID
    // another object holds is refused by the registry and destroyed unwoken.
    void IntegrateObjectAndUnlockIntegrationMutex(int32_t instanceID);
    void ExtractActivationQueueObjects(const int32_t* instanceIDs, size_t count, AwakeFromLoadQueue& queue,
                                       uint32_t lockFlags = 0);
    // Appends the queued objects' IDs grouped by awake bucket (0 to 20), each bucket in the order its
    // objects were produced; the queue keeps them.
    void CollectActivationQueueInstanceIDs(dynamic_array<int32_t>& instanceIDs, uint32_t lockFlags = 0);
    void IntegrateAllThreadedObjects();
    size_t GetActivationQueueCount();

    Remapper& GetRemapper() { return m_Remapper; }
    int32_t GetActiveReadStream() const { return m_ActiveReadStream; }

protected:
    // A new path's empty stream record and index tables (the variant calls it, under the stream lock).
    void AddStream();

private:
    struct IndexPair
    {
        int32_t key;
        int32_t value;
    };
    using IndexTable = dynamic_array<IndexPair>; // sorted by key
    struct StreamRecord
    {
        SerializedFile* file = nullptr;
        dynamic_array<int64_t>* destroyed = nullptr; // kMemSerialization, made on first use
        bool external = false;
    };
    using ActivationEntry = ActivationQueue::Entry;
    // Takes the locks of `wanted` the caller's `held` flags lack; releases them on destruction.
    class ScopedLock
    {
    public:
        ScopedLock(PersistentManager& manager, uint32_t held, uint32_t wanted)
            : m_Manager(manager), m_Taken(wanted & ~held)
        {
            m_Manager.Lock(m_Taken);
        }
        ~ScopedLock() { m_Manager.Unlock(m_Taken); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        PersistentManager& m_Manager;
        uint32_t m_Taken;
    };

    static void SetIndex(IndexTable& table, int32_t key, int32_t value);
    static bool FindIndex(const IndexTable& table, int32_t key, int32_t& value);

    SerializedFile* OpenStream(int32_t index); // stream lock held
    void BuildIndexTables(int32_t index);
    void CloseStream(int32_t index, bool freeDestroyedList);
    bool IsDestroyed(int32_t index, int64_t pathID) const;
    SerializedFile* GetSerializedFileIfObjectAvailable(int32_t fileIndex, int64_t pathID, uint32_t lockFlags);
    Object* ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t pathID, int32_t instanceID);
    // The queued object, or a new one queued; completed (when given) says whether its read is done.
    // readDone (when not 0) names an earlier object whose read is marked done under the same lock.
    Object* ProduceObjectInActivationQueue(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                           int32_t instanceID, bool loadStarted, bool* completed = nullptr,
                                           int32_t readDone = 0);
    // Integration lock held: the queued object's read is done, so integration may take it.
    void MarkReadCompleted(int32_t instanceID);
    // file: null to look the object's file up, or a file the caller holds (retained) meanwhile.
    // With pendingReadDone, a batch's reads share one lock each: the ID it holds (0: none) is marked
    // done with this object's production, and this object's ID is left there for the next one (or
    // 0 when nothing is pending); the caller marks the last.
    Object* LoadObjectIntoActivationQueue(int32_t instanceID, const SerializedObjectIdentifier& identifier,
                                          SerializedFile* file, bool persistent, uint32_t lockFlags,
                                          int32_t* pendingReadDone = nullptr);
    void LoadRemainingPreallocatedObjects(uint32_t lockFlags);
    bool IsLiveOrQueued(int32_t instanceID);

    dynamic_array<StreamRecord> m_Streams;
    dynamic_array<IndexTable> m_GlobalToLocal;
    dynamic_array<IndexTable> m_LocalToGlobal;
    Remapper m_Remapper;
    std::map<core::string, core::string> m_PathRemaps;
    int32_t m_ActiveReadStream = -1;
    bool m_ActiveReadPersistent = true; // the persistence the active read gives its object
    int32_t m_ActiveWriteStream = -1;
    std::set<core::string> m_ExternalStreams;
    ActivationQueue m_ActivationQueue;
    Mutex m_StreamMutex;
    Mutex m_IntegrationMutex;
    Mutex m_ExternalMutex;
    bool m_PreloadReferences = false;
    MemLabelId m_Label;
};

// The variant that identifies files by path; paths compare with ASCII letters folded to lower case.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(MemLabelId label);
    ~PathNamePersistentManager() override;

    int32_t InsertFileIdentifier(const FileIdentifier& identifier, uint32_t options) override;
    int32_t InsertPathName(const char* path, bool create) override;
    core::string PathIDToPathName(int32_t index) const override;
    FileIdentifier PathIDToFileIdentifier(int32_t index) const override;

private:
    std::map<core::string, int32_t> m_PathToIndex;
    dynamic_array<core::string> m_PathNames;
};

// Player start-up: creates the manager, installs its hooks, registers the converting reader's
// conversions and builds the former-class-ID table. Shutdown: the reverse. Main thread.
void InitPathNamePersistentManager();
void CleanupPersistentManager();
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
