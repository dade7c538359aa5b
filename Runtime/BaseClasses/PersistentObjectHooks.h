#pragma once
// What the object registry asks of the persistent manager (the serialization layer): loading an
// object by instance ID from its file and forgetting file associations. The serialization layer
// installs the hooks when it starts; until then no object belongs to a file, so every answer is
// "not there" and nothing needs forgetting.
//
// Threads: installed on the main thread during start-up, before loading threads exist.
#include <cstdint>

class Object;

struct PersistentObjectHooks
{
    // The live object, or the object read from its file (PrepareLoadedData and AwakeFromLoad done);
    // null when the ID belongs to no file. Main thread.
    Object* (*getOrLoadObject)(int32_t instanceID) = nullptr;
    // The same, callable from loading threads.
    Object* (*getOrLoadObjectThreadSafe)(int32_t instanceID) = nullptr;
    // The object a loading thread is building under this ID, or null; never starts a load.
    Object* (*findObjectBeingLoaded)(int32_t instanceID) = nullptr;
    // The ID belongs to an object of a serialized file whose class is not abstract.
    bool (*isObjectAvailable)(int32_t instanceID) = nullptr;
    // Removes the ID's file association (mode 1 records the object as destroyed in its file first).
    void (*makeObjectUnpersistent)(int32_t instanceID, int32_t mode) = nullptr;
};

// Null uninstalls.
void SetPersistentObjectHooks(const PersistentObjectHooks* hooks);
const PersistentObjectHooks* GetPersistentObjectHooks();
