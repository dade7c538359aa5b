// The path-identified persistent manager, the process's one instance and the hooks through which the
// object registry and the transfers reach it.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PersistentObjectHooks.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/BaseClasses/Serialize/FormerClassIDTable.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTranslation.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace PathNamePersistentManagerCpp
{
// Set from InitPathNamePersistentManager until CleanupPersistentManager, null otherwise. The hooks
// below use it without a test, so they may be installed only during that span.
PersistentManager* s_Manager = nullptr;

// Makes the key of m_PathToIndex. Just the bytes 'A' to 'Z' change, by adding 32:
// "Data/Level1.ASSETS" gives "data/level1.assets", while non-ASCII letters keep their case and
// still tell two paths apart.
core::string LowerAscii(const char* path)
{
    core::string key(path, kMemSerialization);
    for (size_t i = 0; i < key.size(); ++i)
    {
        if (key[i] >= 'A' && key[i] <= 'Z')
            key[i] = static_cast<char>(key[i] + 32);
    }
    return key;
}

// --- hooks (the object registry's and the transfers') ---
Object* GetOrLoadObject(int32_t instanceID)
{
    return s_Manager->ReadObject(instanceID);
}

Object* GetOrLoadObjectThreadSafe(int32_t instanceID)
{
    return s_Manager->GetOrLoadObjectThreadSafe(instanceID);
}

// During a read, a direct pointer names an object produced for the same load (its data is read
// later in that load); outside a read nothing is started.
Object* FindObjectBeingLoaded(int32_t instanceID)
{
    // -1 means no read is active. The queue then answers only with an object whose read has
    // completed, so a half-read one gives null.
    if (s_Manager->GetActiveReadStream() == -1)
        return s_Manager->GetLoadedObjectFromActivationQueue(instanceID);
    return s_Manager->PreallocateObjectThreaded(instanceID);
}

bool IsObjectAvailable(int32_t instanceID)
{
    return s_Manager->IsObjectAvailable(instanceID);
}

void MakeObjectUnpersistent(int32_t instanceID, int32_t mode)
{
    s_Manager->MakeObjectUnpersistent(instanceID, mode);
}

bool ToFileRelative(int32_t instanceID, int32_t& fileIndex, int64_t& pathID)
{
    return s_Manager->InstanceIDToLocalSerializedObjectIdentifier(instanceID, fileIndex, pathID);
}

// fileIndex is a number local to the file being read: 0 is that file, n its nth external
// reference. Outside a read the result is 0.
int32_t ToInstanceID(int32_t fileIndex, int64_t pathID, bool loadingThread)
{
    return s_Manager->LocalSerializedObjectIdentifierToInstanceID(fileIndex, pathID);
}

const PersistentObjectHooks kObjectHooks = {&GetOrLoadObject, &GetOrLoadObjectThreadSafe, &FindObjectBeingLoaded,
                                            &IsObjectAvailable, &MakeObjectUnpersistent};
const FileRelativeReferenceHooks kReferenceHooks = {&ToFileRelative, &ToInstanceID};
} // namespace PathNamePersistentManagerCpp

PathNamePersistentManager::PathNamePersistentManager(MemLabelId label)
    : PersistentManager(label), m_PathNames(label)
{
}

PathNamePersistentManager::~PathNamePersistentManager() = default;

int32_t PathNamePersistentManager::InsertFileIdentifier(const FileIdentifier& identifier, uint32_t options)
{
    // Bit 0 of options asks for an unknown path to be added; BuildIndexTables passes 1 for that.
    // The path alone identifies the file here, the type and guid are not looked at.
    return InsertPathName(identifier.pathName.c_str(), (options & 1) != 0);
}

// Gives the path's index, or -1 if it is unknown and create is false. The name is stored as first
// spelled, and later spellings that differ in ASCII case get the same index.
int32_t PathNamePersistentManager::InsertPathName(const char* path, bool create)
{
    const core::string key = PathNamePersistentManagerCpp::LowerAscii(path);
    Lock(kLockFlagStream);
    auto found = m_PathToIndex.find(key);
    int32_t index = -1;
    if (found != m_PathToIndex.end())
        index = found->second;
    else if (create)
    {
        index = static_cast<int32_t>(m_PathNames.size());
        m_PathToIndex.emplace(key, index);
        m_PathNames.emplace_back(path, kMemSerialization);
        // Adds the slot with the same index to the stream tables, under the same lock as the two
        // insertions, so that no holder of the lock meets an index without a slot. AddStream takes
        // the stream lock again, which the mutex has to allow its owner.
        AddStream();
    }
    Unlock(kLockFlagStream);
    return index;
}

core::string PathNamePersistentManager::PathIDToPathName(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_PathNames.size())
        return core::string();
    return m_PathNames[index];
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifier(int32_t index) const
{
    FileIdentifier identifier;
    identifier.pathName = PathIDToPathName(index);
    return identifier;
}

void InitPathNamePersistentManager()
{
    using namespace PathNamePersistentManagerCpp;
    if (s_Manager != nullptr)
        return;
    s_Manager = QUARN_NEW_ARGS(PathNamePersistentManager, kMemManager, kMemSerialization);
    InitializeSafeBinaryReadConversions();
    FormerClassIDTable_Build();
    // The hooks go in last, when the manager and both tables are ready for whatever calls through
    // them.
    SetPersistentObjectHooks(&kObjectHooks);
    SetFileRelativeReferenceHooks(&kReferenceHooks);
}

void CleanupPersistentManager()
{
    using namespace PathNamePersistentManagerCpp;
    if (s_Manager == nullptr)
        return;
    // The hooks come out first, so that nothing reaches the manager through them while it is being
    // deleted.
    SetFileRelativeReferenceHooks(nullptr);
    SetPersistentObjectHooks(nullptr);
    FormerClassIDTable_Clear();
    QUARN_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}

PersistentManager& GetPersistentManager()
{
    QUARN_ASSERT(PathNamePersistentManagerCpp::s_Manager != nullptr);
    return *PathNamePersistentManagerCpp::s_Manager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return PathNamePersistentManagerCpp::s_Manager;
}
