// The serialized-file reader on any bytes, read through the memory file system and the file block
// source as the player reads its files: the header, the metadata and every table are checked when
// the file opens; when it opens, each of its objects whose class this engine can make is created
// and read (with the plain or the converting reader, as the file decides) and destroyed again; then
// the whole file is loaded through the persistent manager and everything it made is destroyed
// (what must hold: at LLVMFuzzerTestOneInput).
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/SerializedFile.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Runtime/FileUtilities/FileVFS.h"

#include <cstddef>
#include <cstdint>

namespace SerializedFileFuzz
{
constexpr const char* kPath = "mem:/fuzz/level.assets";
// Objects read per input: a small file may list many objects of a few bytes each.
constexpr size_t kMaxObjectReads = 64;

void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
    InitializeAsyncReadManager();
    SetupAwakeOrderTable();
    GetFileSystem().AcquireMemoryFileSystem();
}

// Objects from files have positive IDs; game objects go first, with the components they list.
void DestroyLoadedObjects()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(GameObject::GetTypeStatic(), objects);
    for (Object* object : objects)
    {
        GameObject* gameObject = static_cast<GameObject*>(object);
        if (gameObject->GetInstanceID() <= 0)
            continue;
        while (gameObject->GetComponentCount() > 0)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(gameObject->GetComponentCount() - 1);
            if (component == nullptr || component->GetGameObjectPtr() != gameObject)
                gameObject->GetComponentContainerInternal().pop_back();
            else
                DestroySingleObject(component);
        }
        DestroySingleObject(gameObject);
    }
    objects.clear();
    FindObjectsOfType(Object::GetTypeStatic(), objects);
    for (Object* object : objects)
    {
        if (object->GetInstanceID() > 0)
            DestroySingleObject(object);
    }
}

// A fresh manager per input, so instance IDs never run out over a long run.
void LoadThroughPersistentManager()
{
    InitPathNamePersistentManager();
    GetPersistentManager().LoadFileCompletely(kPath);
    DestroyLoadedObjects();
    CleanupPersistentManager();
}

bool WriteInput(const uint8_t* data, size_t size)
{
    File file;
    if (!file.Open(kPath, FileOpenMode::Write))
        return false;
    const bool written = size == 0 || file.Write(data, size);
    return file.Close() && written;
}

void ReadObjects(SerializedFile& file, size_t fileSize)
{
    const dynamic_array<SerializedObjectEntry>& objects = file.GetObjects();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const SerializedObjectEntry& entry = objects[i];
        FUZZ_CHECK(static_cast<uint64_t>(entry.byteStart) + entry.byteSize <= fileSize);
        FUZZ_CHECK(entry.typeIndex < file.GetTypes().size());
        // Lookups are binary searches: every listed object must be found by its path ID.
        FUZZ_CHECK(i == 0 || objects[i - 1].pathID < entry.pathID);
        FUZZ_CHECK(file.HasObject(entry.pathID));
    }
    size_t reads = 0;
    for (size_t i = 0; i < objects.size() && reads < kMaxObjectReads; ++i)
    {
        const TypeRecord* type = file.GetTypeOfObject(objects[i].pathID);
        if (type == nullptr || type->createFunction == nullptr || type->isAbstract)
            continue;
        Object* object = Object::Produce(nullptr, type, 0, kMemBaseObject, ObjectCreationMode::Default);
        if (object == nullptr)
            continue;
        ++reads;
        file.ReadObject(objects[i].pathID, 0, false, nullptr, nullptr, *object);
        DestroySingleObject(object);
    }
}
} // namespace SerializedFileFuzz

// The persistent manager's load produces objects with file-backed IDs, resolves the references
// between them, registers them and wakes them in class order. Properties: opening gives one of the
// four results; an opened file's objects lie inside the file, each naming a type record that exists,
// in ascending path ID order, each found by its path ID; no read leaves the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SerializedFileFuzz;
    StartOnce();
    FUZZ_CHECK(WriteInput(data, size));
    SerializedFile* file = QUARN_NEW_ARGS(SerializedFile, kMemSerialization, kMemSerialization);
    const int32_t result = file->InitializeRead(core::string(kPath), 7168, false, 0, 0, -1);
    FUZZ_CHECK(result == kSerializedFileOK || result == kSerializedFileInvalid ||
               result == kSerializedFileNewerVersion || result == kSerializedFileTooLarge);
    if (result == kSerializedFileOK)
        ReadObjects(*file, size);
    file->Release();
    if (result == kSerializedFileOK)
        LoadThroughPersistentManager();
    return 0;
}
