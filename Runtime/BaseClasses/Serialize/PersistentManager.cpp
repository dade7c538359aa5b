/*
 * Loads objects from serialized files in two stages: reading, which fills objects that look-ups
 * cannot see yet, and integration, which registers and wakes them. The remapper turns an instance
 * ID into a file index and path ID, the file is opened on first use, and the object is produced
 * into m_ActivationQueue, read and marked completed. References met during a read can queue
 * further objects, which LoadRemainingPreallocatedObjects reads until none is left. The stream
 * lock guards the files, the index tables and the active-read state; the integration lock guards
 * the queue. Where both are needed, the stream lock comes first.
 */
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/BaseClasses/Serialize/SerializedFile.h"
#include "Runtime/FileUtilities/FileUtilities.h"

#include <algorithm>
#include <utility>

namespace PersistentManagerCpp
{
// Block sizes of the file readers: small blocks for objects read one at a time, larger ones with
// read-ahead while a whole file is read front to back. The whole-file block stays well below the
// arrays worth reading straight into their objects: a read of whole blocks skips the cache, so at
// most two blocks of a large array are read into a block and copied out (with 1 MiB blocks nearly
// every byte of a 1 MiB array was read ahead and copied a second time).
constexpr size_t kObjectCacheBlockSize = 7168;
constexpr size_t kWholeFileCacheBlockSize = 128 << 10;

// Paths name the same file whatever their ASCII letter case (as the path table compares them), so
// the remaps are kept under the lower-cased path.
core::string RemapKey(const char* path)
{
    core::string key(path);
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i] >= 'A' && key[i] <= 'Z')
            key[i] = static_cast<char>(key[i] + 32);
    return key;
}

// The inner loop stops at the first difference or at the end of either string, and the path
// matches only if both ended together. A path that merely begins with a built-in name, or is cut
// short, is therefore refused.
bool IsBuiltinResourcePath(const char* path)
{
    const char* const kBuiltin[] = {"library/quarn default resources", "library/quarn editor resources"};
    for (const char* builtin : kBuiltin)
    {
        const char* a = path;
        const char* b = builtin;
        for (; *a != 0 && *b != 0; ++a, ++b)
        {
            // Only the caller's path is lowered, so the entries of kBuiltin have to be written in
            // lower case.
            const char la = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
            if (la != *b)
                break;
        }
        if (*a == 0 && *b == 0)
            return true;
    }
    return false;
}

// An instanceID of 0 marks an item that LoadObjects counts in the progress but does not read.
struct ObjectToLoad
{
    int32_t instanceID;
    SerializedObjectIdentifier identifier;
};

// Brings objects of one file together, so that a batch does not jump between files. The sort is
// stable: items with equal identifiers keep the order in which they were asked for.
void SortByFile(dynamic_array<ObjectToLoad>& objects)
{
    std::stable_sort(objects.begin(), objects.end(),
                     [](const ObjectToLoad& a, const ObjectToLoad& b) { return a.identifier < b.identifier; });
}
} // namespace PersistentManagerCpp

// done stops at total, so surplus steps cannot push the value past scale. With scale 0.5, total 4
// and done at 1, a step writes 0.5 * 2 / 4 = 0.25. A total of 0 writes 1, unscaled, and avoids the
// division.
void LoadProgress::Step()
{
    done = std::min(done + 1.0f, total);
    if (progress != nullptr)
        *progress = total > 0.0f ? scale * done / total : 1.0f;
}

// The loaders pass on whatever the load returned, so a listener has to expect null for an object
// that could not be loaded. It is called with the stream lock held.
void LoadProgress::Loaded(Object* object) const
{
    for (const Listener& listener : listeners)
        listener.callback(object, listener.userData);
}

PersistentManager::PersistentManager(MemLabelId label)
    : m_Streams(label), m_GlobalToLocal(label), m_LocalToGlobal(label), m_ActivationQueue(label), m_Label(label)
{
}

PersistentManager::~PersistentManager()
{
    Lock(kLockFlagStream);
    for (size_t i = 0; i < m_Streams.size(); ++i)
        CloseStream(static_cast<int32_t>(i), true);
    Unlock(kLockFlagStream);
}

// --- locks ---

void PersistentManager::Lock(uint32_t flags)
{
    // Stream first, then integration. A thread holding the integration mutex must not go on to ask
    // for the stream mutex, or it can deadlock with one that is between these two steps.
    if ((flags & kLockFlagStream) != 0)
        m_StreamMutex.Lock();
    if ((flags & kLockFlagIntegration) != 0)
        m_IntegrationMutex.Lock();
}

void PersistentManager::Unlock(uint32_t flags)
{
    if ((flags & kLockFlagIntegration) != 0)
        m_IntegrationMutex.Unlock();
    if ((flags & kLockFlagStream) != 0)
        m_StreamMutex.Unlock();
}

// On true the caller owns the mutex and has to give it up, as
// IntegrateObjectAndUnlockIntegrationMutex does on both of its paths.
bool PersistentManager::TryLockIntegrationMutex()
{
    return m_IntegrationMutex.TryLock();
}

// --- index tables ---

void PersistentManager::SetIndex(IndexTable& table, int32_t key, int32_t value)
{
    // The tables stay sorted by key, which the binary search here and in FindIndex depends on.
    // With keys 1, 3 and 7, setting 5 inserts before 7, and setting 3 overwrites the value in
    // place.
    IndexPair* found = std::lower_bound(table.begin(), table.end(), key,
                                        [](const IndexPair& pair, int32_t k) { return pair.key < k; });
    if (found != table.end() && found->key == key)
        found->value = value;
    else
        table.insert(found, IndexPair{key, value});
}

// On a miss, value is left as it was, so callers give it their own default first.
bool PersistentManager::FindIndex(const IndexTable& table, int32_t key, int32_t& value)
{
    const IndexPair* found = std::lower_bound(table.begin(), table.end(), key,
                                              [](const IndexPair& pair, int32_t k) { return pair.key < k; });
    if (found == table.end() || found->key != key)
        return false;
    value = found->value;
    return true;
}

// Grows three parallel arrays by one slot, so that an index valid for m_Streams is valid for both
// index tables. Growth can move the elements: no reference to a record or table may be kept across
// a call that can add a path.
void PersistentManager::AddStream()
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    m_Streams.emplace_back();
    m_GlobalToLocal.emplace_back(m_Label);
    m_LocalToGlobal.emplace_back(m_Label);
}

// --- streams ---

SerializedFile* PersistentManager::OpenStream(int32_t index)
{
    using namespace PersistentManagerCpp;
    // Each failure in this method returns null and leaves the slot empty, so the next call tries
    // the file again. Callers can pass InsertPathName's -1 straight in.
    if (index < 0 || static_cast<size_t>(index) >= m_Streams.size())
        return nullptr;
    if (m_Streams[index].file != nullptr)
        return m_Streams[index].file;
    const core::string path = PathIDToPathName(index);
    if (path.empty())
        return nullptr;
    // A remap changes only where the bytes come from. The index, and with it the identity of the
    // objects, stays with the original path. The replacement is used as it stands, without
    // ToAbsolutePath.
    auto remap = m_PathRemaps.find(RemapKey(path.c_str()));
    const core::string filePath = remap != m_PathRemaps.end() ? remap->second : ToAbsolutePath(path.c_str());
    if (!IsFileCreated(filePath.c_str()))
        return nullptr;
    // Tested on the original path, so a built-in resource file keeps the option when a remap
    // points it elsewhere.
    const uint32_t options = IsBuiltinResourcePath(path.c_str()) ? kSerializedFileBuiltinResources : 0;
    SerializedFile* file = QUARN_NEW_ARGS(SerializedFile, kMemSerialization, kMemSerialization);
    if (file->InitializeRead(filePath, kObjectCacheBlockSize, false, options, 0, -1) != kSerializedFileOK)
    {
        // Files are reference counted. The slot holds the reference made by the creation until
        // CloseStream gives it up, and here no slot has taken it.
        file->Release();
        return nullptr;
    }
    // Stored before the call below, which fetches the file from its slot.
    m_Streams[index].file = file;
    BuildIndexTables(index);
    return file;
}

// Fills both directions between the file's own numbering and the global indices: 0 is the file
// itself, n its nth external reference. If file 5 lists global files 2 and 9, m_LocalToGlobal[5]
// holds 0 to 5, 1 to 2 and 2 to 9, and m_GlobalToLocal[5] the reverse.
void PersistentManager::BuildIndexTables(int32_t index)
{
    SerializedFile* file = m_Streams[index].file;
    for (size_t n = 1; n <= file->GetExternalCount(); ++n)
    {
        const SerializedExternalReference& reference = file->GetExternal(n - 1);
        FileIdentifier identifier;
        identifier.pathName = reference.pathName;
        identifier.type = reference.type;
        std::copy(reference.guid, reference.guid + 4, identifier.guid);
        const int32_t global = InsertFileIdentifier(identifier, 1);
        // The number stays out of the tables, and references through it resolve to instance ID 0.
        if (global < 0)
            continue;
        // InsertFileIdentifier may have grown the tables: index them afresh.
        SetIndex(m_GlobalToLocal[index], global, static_cast<int32_t>(n));
        SetIndex(m_LocalToGlobal[index], static_cast<int32_t>(n), global);
    }
    // Entered after the externals, so that a file listing itself among them still maps its own
    // global index to 0.
    SetIndex(m_GlobalToLocal[index], index, 0);
    SetIndex(m_LocalToGlobal[index], 0, index);
}

// The path keeps its index and the remapper its IDs, so OpenStream can open the file again and
// rebuild the numbering cleared here. A read that retained the file keeps it alive past the
// Release. With freeDestroyedList false, the destroyed path IDs stay on record and go on hiding
// those objects after a reopening.
void PersistentManager::CloseStream(int32_t index, bool freeDestroyedList)
{
    StreamRecord& record = m_Streams[index];
    if (record.file != nullptr)
    {
        record.file->Release();
        record.file = nullptr;
    }
    if (freeDestroyedList && record.destroyed != nullptr)
    {
        QUARN_DELETE(record.destroyed, kMemSerialization);
        record.destroyed = nullptr;
    }
    record.external = false;
    m_GlobalToLocal[index].clear();
    m_LocalToGlobal[index].clear();
}

bool PersistentManager::IsDestroyed(int32_t index, int64_t pathID) const
{
    const dynamic_array<int64_t>* destroyed = m_Streams[index].destroyed;
    return destroyed != nullptr && std::find(destroyed->begin(), destroyed->end(), pathID) != destroyed->end();
}

// Adds an unknown path and opens the file if needed. The file is not retained for the caller: the
// pointer holds only as long as the stream stays open.
SerializedFile* PersistentManager::GetSerializedFile(const char* path, uint32_t lockFlags)
{
    ScopedLock lock(*this, lockFlags, kLockFlagStream);
    return OpenStream(InsertPathName(path, true));
}

// Asks with create false, so a mere query does not add the path to the tables.
bool PersistentManager::IsStreamLoaded(const char* path)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    const int32_t index = InsertPathName(path, false);
    return index >= 0 && m_Streams[index].file != nullptr;
}

bool PersistentManager::LoadExternalStream(const char* pathName, const char* filePath, uint32_t options,
                                           size_t readOffset, int64_t readEnd)
{
    using namespace PersistentManagerCpp;
    ScopedLock lock(*this, 0, kLockFlagStream);
    const int32_t index = InsertPathName(pathName, true);
    // A slot holds one file, and replacing it here would lose the reference to the old one. The
    // stream has to be unloaded first.
    QUARN_FAIL_RETURN_IF(m_Streams[index].file != nullptr, false, "Trying to load a stream which is already loaded.");
    if (!IsFileCreated(filePath))
        return false;
    SerializedFile* file = QUARN_NEW_ARGS(SerializedFile, kMemSerialization, kMemSerialization);
    if (file->InitializeRead(core::string(filePath), kObjectCacheBlockSize, false, options, readOffset, readEnd) !=
        kSerializedFileOK)
    {
        file->Release();
        return false;
    }
    file->m_LoadedFromStream = true;
    m_Streams[index].file = file;
    // Keeps UnloadStreams from closing the stream. OpenStream could not bring it back in the same
    // form, as it knows nothing of this filePath, readOffset or readEnd.
    m_Streams[index].external = true;
    BuildIndexTables(index);
    Mutex::AutoLock external(m_ExternalMutex);
    m_ExternalStreams.insert(core::string(pathName));
    return true;
}

void PersistentManager::UnloadStream(const char* path, bool freeDestroyedList)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    const int32_t index = InsertPathName(path, false);
    if (index < 0 || m_Streams[index].file == nullptr)
        return;
    CloseStream(index, freeDestroyedList);
    Mutex::AutoLock external(m_ExternalMutex);
    m_ExternalStreams.erase(core::string(path));
}

bool PersistentManager::IsStreamLoadedExternally(const char* path)
{
    // The set has a mutex of its own, so this answers without waiting for the stream lock, which
    // is held for the length of whole loads.
    Mutex::AutoLock external(m_ExternalMutex);
    return m_ExternalStreams.count(core::string(path)) != 0;
}

void PersistentManager::UnloadStreams()
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    int closed = 0;
    int remaining = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamRecord& record = m_Streams[i];
        if (record.file == nullptr)
            continue;
        // A file with destroyed objects stays open because closing it below frees the list, and a
        // reopened file would offer those objects again. External streams stay until UnloadStream
        // is called for them.
        if (record.external || (record.destroyed != nullptr && !record.destroyed->empty()))
        {
            ++remaining;
            continue;
        }
        CloseStream(static_cast<int32_t>(i), true);
        ++closed;
    }
    PrintConsoleMessage("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, remaining);
}

int32_t PersistentManager::GetLoadedStreamCount()
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    int32_t count = 0;
    for (const StreamRecord& record : m_Streams)
        count += record.file != nullptr ? 1 : 0;
    return count;
}

void PersistentManager::SetPathRemap(const char* path, const char* replacement)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    // A null or empty replacement removes the remap. Remaps are looked up only when a file is
    // opened, so a stream that is open already is not affected.
    if (replacement == nullptr || replacement[0] == 0)
        m_PathRemaps.erase(PersistentManagerCpp::RemapKey(path));
    else
        m_PathRemaps.emplace(PersistentManagerCpp::RemapKey(path), core::string(replacement));
}

core::string PersistentManager::GetPathName(int32_t instanceID)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.GetIdentifier(instanceID, identifier))
        return core::string();
    return PathIDToPathName(identifier.fileIndex);
}

// --- identifiers ---

int32_t PersistentManager::GetInstanceIDFromPathAndFileID(const char* path, int64_t pathID)
{
    // The ID is made without opening the file or looking for the object, so having one does not
    // show that it can be loaded. IsObjectAvailable answers that.
    ScopedLock lock(*this, 0, kLockFlagStream);
    return m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier{InsertPathName(path, true), pathID});
}

int32_t PersistentManager::LocalSerializedObjectIdentifierToInstanceID(int32_t localFileIndex, int64_t pathID,
                                                                       uint32_t lockFlags)
{
    if (pathID == 0)
        return 0;
    int32_t instanceID = 0;
    {
        ScopedLock lock(*this, lockFlags, kLockFlagStream);
        // Local numbers mean something only against the file being read. While file 5 is read and
        // its external 2 is global file 9, the pair (2, 40) becomes the ID of object 40 in file 9.
        // Outside a read the stream is -1 and both branches end in 0.
        const int32_t stream = m_ActiveReadStream;
        int32_t global = -1;
        if (localFileIndex == 0)
            global = stream;
        else if (stream < 0 || !FindIndex(m_LocalToGlobal[stream], localFileIndex, global))
            return 0;
        if (global < 0)
            return 0;
        instanceID = m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier{global, pathID});
    }
    // Produces the referenced object without reading it, so that the load in progress picks it up
    // in LoadRemainingPreallocatedObjects.
    if (instanceID != 0 && m_PreloadReferences)
        PreallocateObjectThreaded(instanceID, lockFlags);
    return instanceID;
}

bool PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, int32_t& localFileIndex,
                                                                    int64_t& pathID)
{
    // Cleared before the tests, so that a failure leaves the null reference (0, 0) in the outputs.
    localFileIndex = 0;
    pathID = 0;
    ScopedLock lock(*this, 0, kLockFlagStream);
    SerializedObjectIdentifier identifier;
    // Writing files is not part of the player: without a stream being written there is no numbering.
    if (instanceID == 0 || m_ActiveWriteStream < 0 || !m_Remapper.GetIdentifier(instanceID, identifier))
        return false;
    int32_t local = 0;
    if (!FindIndex(m_GlobalToLocal[m_ActiveWriteStream], identifier.fileIndex, local))
        return false;
    localFileIndex = local;
    pathID = identifier.pathID;
    return true;
}

SerializedFile* PersistentManager::GetSerializedFileIfObjectAvailable(int32_t fileIndex, int64_t pathID,
                                                                      uint32_t lockFlags)
{
    ScopedLock lock(*this, lockFlags, kLockFlagStream);
    SerializedFile* file = OpenStream(fileIndex);
    // The order of the tests matters: a file that opened proves fileIndex is in range, and
    // IsDestroyed uses the index unchecked.
    if (file == nullptr || !file->HasObject(pathID) || IsDestroyed(fileIndex, pathID))
        return nullptr;
    return file;
}

// May open the file but reads no object. The type tests at the end rule out objects that are in
// the file but cannot be produced: those of an unknown or abstract type, or of one without a
// create function.
bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.GetIdentifier(instanceID, identifier))
        return false;
    SerializedFile* file = GetSerializedFileIfObjectAvailable(identifier.fileIndex, identifier.pathID, kLockFlagStream);
    if (file == nullptr)
        return false;
    const TypeRecord* type = file->GetTypeOfObject(identifier.pathID);
    return type != nullptr && !type->isAbstract && type->createFunction != nullptr;
}

const TypeRecord* PersistentManager::GetSerializedType(int32_t instanceID)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.GetIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = OpenStream(identifier.fileIndex);
    return file != nullptr ? file->GetTypeOfObject(identifier.pathID) : nullptr;
}

const TypeRecord* PersistentManager::GetSerializedTypeAtPath(const char* path, int64_t pathID)
{
    SerializedFile* file = GetSerializedFile(path);
    return file != nullptr ? file->GetTypeOfObject(pathID) : nullptr;
}

void PersistentManager::GetSerializedTypes(const dynamic_array<int32_t>& instanceIDs,
                                           dynamic_array<const TypeRecord*>& types)
{
    for (int32_t instanceID : instanceIDs)
        types.push_back(GetSerializedType(instanceID));
}

void PersistentManager::GetSerializedTypesAndIdentifiers(const dynamic_array<int32_t>& instanceIDs,
                                                         dynamic_array<const TypeRecord*>& types,
                                                         dynamic_array<SerializedObjectIdentifier>& identifiers)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    for (int32_t instanceID : instanceIDs)
    {
        SerializedObjectIdentifier identifier;
        // The result is not tested: an unknown ID still adds an identifier and a null type, which
        // keeps both outputs parallel to instanceIDs.
        m_Remapper.GetIdentifier(instanceID, identifier);
        identifiers.push_back(identifier);
        types.push_back(GetSerializedType(instanceID));
    }
}

void PersistentManager::GetAllFileIDsAndTypes(const char* path, dynamic_array<int64_t>& pathIDs,
                                              dynamic_array<const TypeRecord*>& types)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    // Both outputs are appended to. Starting at first gives types one entry for each path ID added
    // here and none for those the caller already had.
    const size_t first = pathIDs.size();
    GetAllFileIDs(path, pathIDs);
    SerializedFile* file = OpenStream(InsertPathName(path, true));
    for (size_t i = first; i < pathIDs.size(); ++i)
        types.push_back(file != nullptr ? file->GetTypeOfObject(pathIDs[i]) : nullptr);
}

void PersistentManager::GetAllFileIDs(const char* path, dynamic_array<int64_t>& pathIDs)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    const int32_t index = InsertPathName(path, true);
    SerializedFile* file = OpenStream(index);
    if (file == nullptr)
        return;
    // Entries from before this call may belong to another file, so they are not checked against
    // this file's destroyed list.
    const size_t first = pathIDs.size();
    file->ListCreatableObjects(pathIDs);
    if (m_Streams[index].destroyed != nullptr)
    {
        auto kept = std::remove_if(pathIDs.begin() + first, pathIDs.end(),
                                   [&](int64_t pathID) { return IsDestroyed(index, pathID); });
        pathIDs.erase(kept, pathIDs.end());
    }
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const char* path, dynamic_array<int32_t>& instanceIDs)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    const int32_t index = InsertPathName(path, false);
    if (index >= 0)
        m_Remapper.GetLoadedInstanceIDsOfFile(index, instanceIDs);
}

// Drops the remapper's entries for the file and touches neither its stream nor the objects. True
// means that the path is known, even if it had no entries.
bool PersistentManager::UnregisterFileObjects(const char* path)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    const int32_t index = InsertPathName(path, false);
    if (index < 0)
        return false;
    dynamic_array<int32_t> removed(kMemTempAlloc);
    m_Remapper.RemoveCompleteFile(index, removed);
    return true;
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int32_t mode)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    Object* live = FindLiveObject(instanceID);
    // A live object that is not persistent has no link left to cut. An ID without a live object
    // goes on, so an object that was not loaded can be cut off too.
    if (live != nullptr && !live->IsPersistent())
        return;
    SerializedObjectIdentifier identifier;
    if (m_Remapper.GetIdentifier(instanceID, identifier))
    {
        // Mode 1 also hides the copy in the file. The identifier would get a new ID if asked for
        // again, but the destroyed list is kept by path ID, so GetSerializedFileIfObjectAvailable
        // still refuses the object. Other modes only cut the link between ID and file.
        if (mode == 1 && identifier.fileIndex >= 0 && static_cast<size_t>(identifier.fileIndex) < m_Streams.size())
        {
            StreamRecord& record = m_Streams[identifier.fileIndex];
            if (record.destroyed == nullptr)
                record.destroyed = QUARN_NEW_ARGS(dynamic_array<int64_t>, kMemSerialization, kMemSerialization);
            record.destroyed->push_back(identifier.pathID);
        }
        m_Remapper.Remove(instanceID);
    }
    if (live != nullptr)
        live->SetIsPersistent(false);
}

// --- producing and loading ---

bool PersistentManager::IsLiveOrQueued(int32_t instanceID)
{
    // The queue is searched without locking, so the caller has to hold the integration lock. A hit
    // here also spares the registry lock.
    if (m_ActivationQueue.Find(instanceID) != nullptr)
        return true;
    LockObjectRegistry();
    const bool live = FindLiveObject(instanceID) != nullptr;
    UnlockObjectRegistry();
    return live;
}

Object* PersistentManager::ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t pathID, int32_t instanceID)
{
    const TypeRecord* type = nullptr;
    SerializedScriptReference script;
    MemLabelId label = kMemBaseObject;
    // A path ID the file does not have gives null without a message; the errors below are for
    // objects that are in the file but cannot be made.
    if (!file.GetObjectInfo(pathID, type, script, label))
        return nullptr;
    // Not entered into the registry: produced objects stay invisible to look-ups until integration.
    Object* object = type != nullptr && !type->isAbstract
                         ? Object::Produce(nullptr, type, instanceID, label, ObjectCreationMode::FromNonMainThread)
                         : nullptr;
    if (object == nullptr)
    {
        // The file is named: an unknown class in a data file is that file's fault.
        if (type == nullptr)
            ErrorString(Format("Could not produce class with NULL type (in '%s').", file.GetPathName()).c_str());
        else
            ErrorString(Format("Could not produce class with ID %d (in '%s').\nThis could be caused by a class being "
                               "stripped from the build even though it is needed. Try disabling 'Strip Engine Code' "
                               "in Player Settings.",
                               type->classID, file.GetPathName())
                            .c_str());
    }
    return object;
}

// Finds the queued object of an ID or produces and queues one. Search and insertion happen under
// one hold of the integration lock, so two threads cannot queue the same ID twice. completed tells
// the caller whether the data has been read already.
Object* PersistentManager::ProduceObjectInActivationQueue(SerializedFile& file,
                                                          const SerializedObjectIdentifier& identifier,
                                                          int32_t instanceID, bool loadStarted, bool* completed,
                                                          int32_t readDone)
{
    ScopedLock lock(*this, 0, kLockFlagIntegration);
    // Marks the read of the batch's previous object, using the lock that is needed here anyway
    // instead of taking it a second time per object.
    if (readDone != 0)
        MarkReadCompleted(readDone);
    if (ActivationEntry* entry = m_ActivationQueue.Find(instanceID))
    {
        // Raised but not lowered: once a load has claimed the entry, a later preallocation must
        // not hand it to LoadRemainingPreallocatedObjects again.
        entry->loadStarted = entry->loadStarted || loadStarted;
        if (completed != nullptr)
            *completed = entry->completed;
        return entry->object;
    }
    if (completed != nullptr)
        *completed = false;
    Object* object = ProduceObject(file, identifier.fileIndex, identifier.pathID, instanceID);
    if (object == nullptr)
        return nullptr;
    // Queued only when production succeeded, so a later request for a failed ID tries again.
    m_ActivationQueue.Add(ActivationEntry{object, instanceID, false, loadStarted});
    return object;
}

// Looks for the object among the live ones, then in the queue, and only then goes to its file.
// Nothing is read: a new entry has loadStarted false, which leaves it to
// LoadRemainingPreallocatedObjects. Callers name in lockFlags the locks they already hold.
Object* PersistentManager::PreallocateObjectThreaded(int32_t instanceID, uint32_t lockFlags)
{
    if (instanceID == 0)
        return nullptr;
    ScopedLock lock(*this, lockFlags, kLockFlagStream | kLockFlagIntegration);
    LockObjectRegistry();
    Object* live = FindLiveObject(instanceID);
    UnlockObjectRegistry();
    if (live != nullptr)
        return live;
    if (const ActivationEntry* entry = m_ActivationQueue.Find(instanceID))
        return entry->object;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.GetIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = GetSerializedFileIfObjectAvailable(identifier.fileIndex, identifier.pathID, kLockFlagStream);
    if (file == nullptr)
        return nullptr;
    return ProduceObjectInActivationQueue(*file, identifier, instanceID, false);
}

// The caller has to hold the integration lock. The flag lets single look-ups hand the object out,
// so it may be set only after PrepareLoadedData has run.
void PersistentManager::MarkReadCompleted(int32_t instanceID)
{
    if (ActivationEntry* entry = m_ActivationQueue.Find(instanceID))
        entry->completed = true;
}

Object* PersistentManager::LoadObjectIntoActivationQueue(int32_t instanceID,
                                                         const SerializedObjectIdentifier& identifier,
                                                         SerializedFile* file, bool persistent, uint32_t lockFlags,
                                                         int32_t* pendingReadDone)
{
    ScopedLock lock(*this, lockFlags, kLockFlagStream);
    // A file the caller hands in is one it holds for the whole batch.
    const bool callerHoldsFile = file != nullptr;
    if (file == nullptr)
        file = GetSerializedFileIfObjectAvailable(identifier.fileIndex, identifier.pathID, kLockFlagStream);
    int32_t readDone = 0;
    // Takes the ID over and zeroes it, so that the finished read is marked once, either along with
    // the production below or on the failure path.
    if (pendingReadDone != nullptr)
        readDone = std::exchange(*pendingReadDone, 0);
    if (file == nullptr)
    {
        if (readDone != 0)
        {
            ScopedLock integration(*this, lockFlags | kLockFlagStream, kLockFlagIntegration);
            MarkReadCompleted(readDone);
        }
        return nullptr;
    }
    bool completed = false;
    Object* object = ProduceObjectInActivationQueue(*file, identifier, instanceID, true, &completed, readDone);
    // An object read earlier is not read again, since that would overwrite what integration may be
    // using.
    if (object == nullptr || completed)
        return object;
    // The file stays alive for the read even when a reference's load closes streams meanwhile.
    if (!callerHoldsFile)
        file->Retain();
    // Reads can nest: GetOrLoadObjectThreadSafe may be called while an object is read and start
    // another read here. Putting the old values back lets the outer read resolve its remaining
    // references against its own file.
    const int32_t previous = m_ActiveReadStream;
    const bool previousPersistent = m_ActiveReadPersistent;
    m_ActiveReadStream = identifier.fileIndex;
    m_ActiveReadPersistent = persistent;
    file->ReadObject(identifier.pathID, 1, persistent, nullptr, nullptr, *object);
    m_ActiveReadStream = previous;
    m_ActiveReadPersistent = previousPersistent;
    if (!callerHoldsFile)
        file->Release();
    // Comes before the completed mark, as a thread waiting to integrate may take the object as
    // soon as that is set.
    object->PrepareLoadedData();
    // In a batch the mark is left to the next call, or to the caller after the last object. Until
    // then the object does not count as completed.
    if (pendingReadDone != nullptr)
    {
        *pendingReadDone = instanceID;
        return object;
    }
    ScopedLock integration(*this, lockFlags | kLockFlagStream, kLockFlagIntegration);
    MarkReadCompleted(instanceID);
    return object;
}

void PersistentManager::LoadRemainingPreallocatedObjects(uint32_t lockFlags)
{
    using namespace PersistentManagerCpp;
    ScopedLock lock(*this, lockFlags, kLockFlagStream);
    // Reading one round of objects can preallocate others, so rounds go on until one finds nothing
    // new. Each entry is collected once, because loadStarted is set on it.
    for (;;)
    {
        dynamic_array<ObjectToLoad> pending(kMemTempAlloc);
        {
            // The entries are copied out under the lock and read after it is released, as the
            // reads add to the very queue that is being walked here.
            ScopedLock integration(*this, kLockFlagStream, kLockFlagIntegration);
            m_ActivationQueue.ForEach([&](ActivationEntry& entry) {
                if (entry.loadStarted)
                    return;
                // Marked before the read: an object whose file is gone meanwhile is not tried forever.
                entry.loadStarted = true;
                SerializedObjectIdentifier identifier;
                if (m_Remapper.GetIdentifier(entry.instanceID, identifier))
                    pending.push_back(ObjectToLoad{entry.instanceID, identifier});
            });
        }
        if (pending.empty())
            return;
        SortByFile(pending);
        for (const ObjectToLoad& item : pending)
            LoadObjectIntoActivationQueue(item.instanceID, item.identifier, nullptr, true, kLockFlagStream);
    }
}

// Reads the objects and what they reference into the queue; registering and waking them is left to
// an integration call. IDs that are live, queued or unknown to the remapper are not read.
void PersistentManager::LoadObjects(const int32_t* instanceIDs, size_t count, bool sort, uint32_t lockFlags,
                                    LoadProgress* progress)
{
    using namespace PersistentManagerCpp;
    if (count == 0)
        return;
    ScopedLock lock(*this, lockFlags, kLockFlagStream);
    dynamic_array<ObjectToLoad> objects(kMemTempAlloc);
    objects.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        int32_t instanceID = instanceIDs[i];
        SerializedObjectIdentifier identifier;
        {
            ScopedLock integration(*this, kLockFlagStream, kLockFlagIntegration);
            if (instanceID != 0 && IsLiveOrQueued(instanceID))
                instanceID = 0;
        }
        if (instanceID != 0 && !m_Remapper.GetIdentifier(instanceID, identifier))
            instanceID = 0;
        // Skipped IDs are kept as 0, so that the progress takes count steps whatever is skipped.
        objects.push_back(ObjectToLoad{instanceID, identifier});
    }
    if (sort)
        SortByFile(objects);
    for (const ObjectToLoad& item : objects)
    {
        if (progress != nullptr)
            progress->Step();
        // The same ID twice in the batch reads once: the second finds it completed in the queue.
        if (item.instanceID == 0)
            continue;
        Object* object = LoadObjectIntoActivationQueue(item.instanceID, item.identifier, nullptr, true, kLockFlagStream);
        if (progress != nullptr)
            progress->Loaded(object);
    }
    LoadRemainingPreallocatedObjects(kLockFlagStream);
}

// The result can be an object that is still queued, neither registered nor woken. Outside a read
// it is loaded with all it references; inside a read only the object itself is read.
Object* PersistentManager::GetOrLoadObjectThreadSafe(int32_t instanceID)
{
    ScopedLock lock(*this, 0, kLockFlagStream);
    Object* object = PreallocateObjectThreaded(instanceID, kLockFlagStream);
    if (object == nullptr)
        return nullptr;
    if (m_ActiveReadStream == -1)
    {
        if (Object* loaded = GetLoadedObjectFromActivationQueue(instanceID))
            return loaded;
        // The ID was made live or queued by the call above, so LoadObjects passes over it. The
        // object is read by the LoadRemainingPreallocatedObjects that ends LoadObjects, together
        // with the others still waiting.
        LoadObjects(&instanceID, 1, false, kLockFlagStream);
        return object;
    }
    // Inside a read, draining every preallocated object here would read the rest of a scene as
    // persistent asset objects (inactive game objects): only the asked-for one is read now.
    SerializedObjectIdentifier identifier;
    {
        ScopedLock integration(*this, kLockFlagStream, kLockFlagIntegration);
        const ActivationEntry* entry = m_ActivationQueue.Find(instanceID);
        if (entry == nullptr || entry->loadStarted)
            return object; // live, read already, or being read by a read further out
    }
    if (!m_Remapper.GetIdentifier(instanceID, identifier))
        return object;
    // An object from the file being read shares the persistence of that read, so one reached from
    // a scene's object is not turned into an asset. An object from another file is read as
    // persistent.
    const bool persistent = identifier.fileIndex != m_ActiveReadStream || m_ActiveReadPersistent;
    LoadObjectIntoActivationQueue(instanceID, identifier, nullptr, persistent, kLockFlagStream);
    return object;
}

// Returns 0, or 1 if the file cannot be opened. The objects stay in the queue for a later
// integration. instanceIDs is filled in with the ID of each path ID, or with 0 where a load
// outside a scene found the object live or queued.
int32_t PersistentManager::LoadFileCompletelyThreaded(const char* path, const int64_t* pathIDs, int32_t* instanceIDs,
                                                      int32_t count, uint32_t options, uint32_t lockFlags,
                                                      LoadProgress* progress)
{
    using namespace PersistentManagerCpp;
    ScopedLock lock(*this, lockFlags, kLockFlagStream);
    // The flag is only added to, so a load nested in one that produces references goes on
    // producing them. Both exits put the old value back.
    const bool previousPreload = m_PreloadReferences;
    m_PreloadReferences = m_PreloadReferences || (options & kLoadFileProduceReferences) != 0;
    const int32_t index = InsertPathName(path, true);
    SerializedFile* file = OpenStream(index);
    if (file == nullptr)
    {
        m_PreloadReferences = previousPreload;
        return 1;
    }
    // Keeps the file alive if its stream is closed while the load runs, since the reader is
    // exchanged on it again at the end.
    file->Retain();
    // Front to back through large blocks with read-ahead for the duration of this load.
    CacheReaderBase* wholeFile = QUARN_NEW_ARGS(FileCacherRead, kMemFile, kMemFile, core::string(file->GetPathName()),
                                                kWholeFileCacheBlockSize, true);
    CacheReaderBase* ownReader = file->ExchangeReader(wholeFile);

    dynamic_array<int64_t> allPathIDs(kMemTempAlloc);
    dynamic_array<int32_t> allInstanceIDs(kMemTempAlloc);
    // A null list or a negative count means the whole file. The IDs then go to a local array, and
    // whatever the caller passed as instanceIDs is left alone. Only here is total raised: a caller
    // with its own list has to have counted it already.
    if (pathIDs == nullptr || count < 0)
    {
        GetAllFileIDs(path, allPathIDs);
        pathIDs = allPathIDs.data();
        count = static_cast<int32_t>(allPathIDs.size());
        allInstanceIDs.resize(allPathIDs.size(), 0);
        instanceIDs = allInstanceIDs.data();
        if (progress != nullptr)
            progress->total += static_cast<float>(count);
    }
    const bool sceneLoad = (options & kLoadFileSceneLoad) != 0;
    if (!sceneLoad)
        m_Remapper.Reserve(index, static_cast<size_t>(count));
    if (sceneLoad)
    {
        // The remapper is told the highest path ID so that it can set IDs aside for the file: path
        // IDs 3, 7 and 5 give 7. A scene load makes no check for live or queued objects, so each
        // listed object goes on to the read below.
        int64_t highest = 0;
        for (int32_t i = 0; i < count; ++i)
            highest = std::max(highest, pathIDs[i]);
        int32_t first = 0, last = 0;
        m_Remapper.PreallocateIDs(highest, index, first, last);
        for (int32_t i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier{index, pathIDs[i]});
    }
    else
    {
        ScopedLock integration(*this, kLockFlagStream, kLockFlagIntegration);
        for (int32_t i = 0; i < count; ++i)
        {
            // An ID the remapper has just made names no object: no look-ups (and no registry
            // lock) for the objects of a file loaded for the first time.
            bool created = false;
            const int32_t id = m_Remapper.GetOrCreateInstanceID(SerializedObjectIdentifier{index, pathIDs[i]}, &created);
            instanceIDs[i] = !created && IsLiveOrQueued(id) ? 0 : id;
        }
    }
    {
        // Reserved after the check above, whose look-ups an empty queue answers without memory.
        ScopedLock integration(*this, kLockFlagStream, kLockFlagIntegration);
        m_ActivationQueue.Reserve(static_cast<size_t>(count));
    }
    // Listeners are handed each object as it is read, so their reads are marked done one by one.
    const bool batchReadsDone = progress == nullptr || progress->listeners.empty();
    // Holds the one object that is read but not marked yet. With IDs 10, 11 and 12, the call for
    // 11 marks 10, the call for 12 marks 11, and 12 is marked after the loop.
    int32_t pendingReadDone = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (progress != nullptr)
            progress->Step();
        if (instanceIDs[i] == 0)
            continue;
        // Handing in the file spares each object the look-up and the retain. It also skips the
        // test for destroyed objects, which GetAllFileIDs has made for a whole-file load but
        // nobody here makes for a caller's list. Objects of a scene are read as not persistent.
        Object* object = LoadObjectIntoActivationQueue(instanceIDs[i], SerializedObjectIdentifier{index, pathIDs[i]},
                                                       file, !sceneLoad, kLockFlagStream,
                                                       batchReadsDone ? &pendingReadDone : nullptr);
        if (progress != nullptr)
            progress->Loaded(object);
    }
    if (pendingReadDone != 0)
    {
        ScopedLock integration(*this, kLockFlagStream, kLockFlagIntegration);
        MarkReadCompleted(pendingReadDone);
    }
    // Runs while the large-block reader is still in place, so referenced objects of this file are
    // read through it too.
    LoadRemainingPreallocatedObjects(kLockFlagStream);
    // The IDs set aside are given up only after the last reads, which can still ask for IDs in
    // this file.
    if (sceneLoad)
        m_Remapper.ClearPreallocation();

    // The file gets its own reader back before the reference is released, as that may be the last
    // one if the stream was closed meanwhile. The exchange returns the large-block reader, which
    // was made here and is deleted here.
    QUARN_DELETE(file->ExchangeReader(ownReader), kMemFile);
    file->Release();
    m_PreloadReferences = previousPreload;
    return 0;
}

void PersistentManager::LoadFileCompletely(const char* path)
{
    {
        ScopedLock lock(*this, 0, kLockFlagStream);
        LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, 0, kLockFlagStream);
    }
    // Outside the stream lock, so that other threads can load while the objects wake. The result
    // of the load is not looked at: if the file did not open, only what was queued already is
    // integrated.
    IntegrateAllThreadedObjects();
}

// --- integration ---

Object* PersistentManager::GetLoadedObjectFromActivationQueue(int32_t instanceID)
{
    ScopedLock lock(*this, 0, kLockFlagIntegration);
    const ActivationEntry* entry = m_ActivationQueue.Find(instanceID);
    return entry != nullptr && entry->completed ? entry->object : nullptr;
}

// Has to be entered with the integration lock held, and releases it on both paths. An ID that is
// not queued, or whose read has not completed, is left as it is.
void PersistentManager::IntegrateObjectAndUnlockIntegrationMutex(int32_t instanceID)
{
    ActivationEntry* entry = m_ActivationQueue.Find(instanceID);
    if (entry == nullptr || !entry->completed)
    {
        Unlock(kLockFlagIntegration);
        return;
    }
    Object* object = entry->object;
    // Taken out under the lock, so that no second thread can integrate the same object.
    m_ActivationQueue.Erase(instanceID);
    LockObjectRegistry();
    // An object already registered under its own ID counts as registered; registration fails when
    // a different object has the ID.
    const bool registered = FindLiveObject(instanceID) == object || Object::SetTypeIndexAndRegisterNoLock(object);
    UnlockObjectRegistry();
    Unlock(kLockFlagIntegration);
    if (!registered)
    {
        // Another object holds the ID (the registry named it): the loaded one never wakes, and the
        // ID's file association stays with the holder.
        DestroyObjectLocked(object);
        return;
    }
    // After the lock: the repair may ask the streams whether listed objects are available.
    object->CheckConsistency();
    object->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
}

// Moves the listed objects to the caller's queue, still unregistered, and passes over IDs that are
// not queued. completed is not looked at, so the caller may name only objects whose reads are
// finished.
void PersistentManager::ExtractActivationQueueObjects(const int32_t* instanceIDs, size_t count,
                                                      AwakeFromLoadQueue& queue, uint32_t lockFlags)
{
    ScopedLock lock(*this, lockFlags, kLockFlagIntegration);
    for (size_t i = 0; i < count; ++i)
    {
        if (ActivationEntry* entry = m_ActivationQueue.Find(instanceIDs[i]))
        {
            queue.Add(*entry->object);
            m_ActivationQueue.Erase(instanceIDs[i]);
        }
    }
}

void PersistentManager::CollectActivationQueueInstanceIDs(dynamic_array<int32_t>& instanceIDs, uint32_t lockFlags)
{
    ScopedLock lock(*this, lockFlags, kLockFlagIntegration);
    // One walk per bucket orders the IDs without a sort: if A is in bucket 2 and B in bucket 0, B
    // is listed first. Within a bucket the order of the queue is kept.
    for (int bucket = 0; bucket < kAwakeBucketCount; ++bucket)
    {
        m_ActivationQueue.ForEach([&](const ActivationEntry& entry) {
            if (AwakeFromLoadQueue::GetBucket(entry.object->GetTypeRecord()) == bucket)
                instanceIDs.push_back(entry.instanceID);
        });
    }
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    {
        // The queue is emptied in one locked step, so objects queued while these wake are left for
        // another round. Entries are taken whether or not they were read, which is why callers
        // finish the reads first.
        ScopedLock lock(*this, 0, kLockFlagIntegration);
        m_ActivationQueue.ForEach([&](const ActivationEntry& entry) { queue.Add(*entry.object); });
        m_ActivationQueue.Clear();
    }
    // The whole batch is registered before the first object is checked or woken, so that objects
    // loaded together can find each other by ID.
    queue.RegisterObjects();
    // Data from files is not trusted: a component whose game object does not list it would be left
    // pointing at it after the game object is destroyed.
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll();
}

size_t PersistentManager::GetActivationQueueCount()
{
    ScopedLock lock(*this, 0, kLockFlagIntegration);
    return m_ActivationQueue.size();
}

Object* PersistentManager::ReadObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* live = FindLiveObject(instanceID))
        return live;
    {
        // Locked by hand instead of by scope, because IntegrateObjectAndUnlockIntegrationMutex
        // gives the lock up itself.
        Lock(kLockFlagIntegration);
        ActivationEntry* entry = m_ActivationQueue.Find(instanceID);
        if (entry != nullptr && entry->completed)
        {
            Object* loaded = entry->object;
            IntegrateObjectAndUnlockIntegrationMutex(instanceID);
            Object* live = FindLiveObject(instanceID);
            return live == loaded ? live : nullptr;
        }
        Unlock(kLockFlagIntegration);
    }
    Object* object = nullptr;
    {
        ScopedLock lock(*this, 0, kLockFlagStream);
        // Reads hold the stream lock from start to end. With that lock held here, an active read
        // can only be one further out on this same thread.
        QUARN_FAIL_RETURN_IF(m_ActiveReadStream != -1, nullptr,
                             "Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                             "(Constructors of C# classes may not load objects either. See stacktrace.)");
        {
            ScopedLock integration(*this, kLockFlagStream, kLockFlagIntegration);
            const ActivationEntry* entry = m_ActivationQueue.Find(instanceID);
            // Another load has claimed the object since the first look. It is returned as queued,
            // and integrating it is left to whoever empties the queue.
            if (entry != nullptr && entry->loadStarted)
                return entry->object;
        }
        SerializedObjectIdentifier identifier;
        if (!m_Remapper.GetIdentifier(instanceID, identifier))
            return nullptr;
        object = LoadObjectIntoActivationQueue(instanceID, identifier, nullptr, true, kLockFlagStream);
    }
    if (object == nullptr)
        return nullptr;
    // Waking objects can queue more of them, so this repeats until the queue is empty. The reads
    // come before the integration, which does not check for completed entries, and both run
    // without a lock held here.
    while (GetActivationQueueCount() != 0)
    {
        LoadRemainingPreallocatedObjects(0);
        IntegrateAllThreadedObjects();
    }
    // A loaded object the registry refused was destroyed: the holder of its ID is not what was read.
    Object* live = FindLiveObject(instanceID);
    return live == object ? live : nullptr;
}

// Reads the file's data into the existing object, which keeps its address and ID and does not pass
// through the queue. It fails if the ID has no file association or if the object can no longer be
// found in its file.
bool PersistentManager::ReloadFromDisk(Object& object)
{
    const int32_t instanceID = object.GetInstanceID();
    {
        ScopedLock lock(*this, 0, kLockFlagStream);
        SerializedObjectIdentifier identifier;
        QUARN_FAIL_RETURN_IF(!m_Remapper.GetIdentifier(instanceID, identifier), false,
                             "Trying to reload asset from disk that is not stored on disk", instanceID);
        SerializedFile* file =
            GetSerializedFileIfObjectAvailable(identifier.fileIndex, identifier.pathID, kLockFlagStream);
        QUARN_FAIL_RETURN_IF(file == nullptr, false, "Trying to reload asset but can't find object on disk",
                             instanceID);
        m_ActiveReadStream = identifier.fileIndex;
        m_ActiveReadPersistent = true;
        file->ReadObject(identifier.pathID, 1, true, nullptr, nullptr, object);
        m_ActiveReadStream = -1;
        object.PrepareLoadedData();
    }
    // Checked and woken after the stream lock is released, like any loaded object. The loop below
    // then brings in whatever the fresh data references.
    object.CheckConsistency();
    object.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    while (GetActivationQueueCount() != 0)
    {
        LoadRemainingPreallocatedObjects(0);
        IntegrateAllThreadedObjects();
    }
    return true;
}
