#pragma once
// The base of every native engine object (game objects, components, assets, managers). An object
// is created through its class's create function (Object::Produce, or the class's CreateInstance
// followed by RegisterWithNewInstanceID), is known to the object registry under its instance ID
// and in the object set of its runtime type, and is destroyed only through the registry's
// destruction functions (ObjectRegistry.h), never on the stack or with delete.
// Threads: creation and destruction may run on any thread through the registry mutex; everything
// else about an object belongs to the main thread unless its class says otherwise.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/BaseClasses/ObjectCreationMode.h"
#include "Runtime/BaseClasses/ObjectEvent.h"
#include "Runtime/BaseClasses/ObjectScriptHandle.h"
#include "Runtime/BaseClasses/TypeRecord.h"

#include <cstddef>
#include <cstdint>

// The transfer back ends of the serialization layer; every class's transfer operations take one.
class StreamedBinaryWrite;
class StreamedBinaryRead;
class RemapPPtrTransfer;
class GenerateTypeTree;
class SafeBinaryRead;

struct ObjectEventNode; // reached only through the event list's head pointer

// Derived classes declare themselves with QUARN_DECLARE_OBJECT / QUARN_IMPLEMENT_OBJECT
// (ObjectDefines.h) and, as every class does, construct their base first.
class Object
{
public:
    // Flag word layout. The label identifier frees the object; the type index answers "derives
    // from" without reading the record.
    static constexpr uint32_t kMemLabelBits = 12;
    static constexpr uint32_t kMemLabelMask = (1u << kMemLabelBits) - 1;
    static constexpr uint32_t kHideFlagsShift = 13;
    static constexpr uint32_t kHideFlagsMask = 0x7Fu;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr uint32_t kTypeIndexShift = 21;
    static constexpr uint32_t kTypeIndexMask = 0x7FFu;
    static constexpr uint32_t kUnregisteredTypeIndex = kTypeIndexMask; // all ones until registration

    // --- the virtual operations, in virtual-table order (Component appends its own after these) ---
protected:
    virtual ~Object();
public:
    // Called while the object is unregistered, before its destructor: detach from engine-wide structures here.
    virtual void PreDestroyCleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) {}
    // The persistent manager calls it right after the object's data was read, before AwakeFromLoad.
    virtual void PrepareLoadedData() {}
    // Repairs the object after loading.
    virtual void CheckConsistency() {}
    // Sets the fields to their defaults.
    virtual void Reset() {}
    // Sets defaults that depend on other components.
    virtual void ResetFromSurroundings() {}
    // True for classes whose script object the scripting layer makes itself.
    virtual bool CreatesOwnScriptObject() const { return false; }
    virtual const TypeRecord* GetTypeRecord() const;
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) {}
    virtual bool QueryExemptFlag() const { return false; }
    // Stores the low 7 bits of flags as the hide flags.
    virtual void SetHideFlags(uint32_t flags);
    // Bytes of data the object owns beyond its instance (meshes and textures report theirs).
    virtual size_t GetAllocatedByteSize() const { return 0; }
    // Not null: holds the script object through a strong handle. Null: tells the script object that
    // its native object is gone (clears its native pointer) and releases the handle.
    virtual void SetCachedScriptingObject(void* scriptObject);
    // True when the serialized layout depends on the instance (script components), so copying
    // between two instances must compare their type trees.
    virtual bool HasPerInstanceLayout(const Object& other) const { return false; }
    // The class's serialization, one operation per back end; each transfers its base class's part first.
    virtual void TransferWrite(StreamedBinaryWrite& transfer) {}
    virtual void TransferRead(StreamedBinaryRead& transfer) {}
    virtual void TransferRemapPPtr(RemapPPtrTransfer& transfer) {}
    virtual void TransferTypeTree(GenerateTypeTree& transfer) {}
    virtual void TransferSafeRead(SafeBinaryRead& transfer) {}
    // The class's transfer function, which the entries run; Object has no serialized field. Each
    // class's own transfer calls Super::Transfer first (Runtime/BaseClasses/Serialize/ObjectTransferEntries.h).
    template <class TransferFunction> void Transfer(TransferFunction& transfer) {}

    // --- construction and registration ---
    Object(MemLabelId label, ObjectCreationMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Object's own record (class ID 0, abstract); the registry's start-up step registers it.
    static const TypeRecord* GetTypeStatic() { return &s_TypeRecord; }

    // Creates an object of `type` and registers it (a new runtime ID when instanceID is 0). Null when
    // the type has no create function, the function fails, the result is not derived from
    // targetType, or the registry refuses the given ID because another object holds it (that error
    // names the ID); such an object is reset and destroyed.
    static Object* Produce(const TypeRecord* targetType, const TypeRecord* type, int32_t instanceID,
                           MemLabelId label, ObjectCreationMode mode);
    template <class T>
    static T* Produce(int32_t instanceID = 0, MemLabelId label = kMemBaseObject,
                      ObjectCreationMode mode = ObjectCreationMode::Default)
    {
        return static_cast<T*>(Produce(T::GetTypeStatic(), T::GetTypeStatic(), instanceID, label, mode));
    }

    // Give a directly created object the next runtime instance ID and register it (then call Reset
    // and AwakeFromLoad). The NoLock form expects the caller to hold the registry mutex.
    static void RegisterWithNewInstanceID(Object* object);
    static void RegisterWithNewInstanceIDNoLock(Object* object);
    // Register an object that already carries its instance ID and type index (objects a loading thread
    // built). False, with an error naming the ID, when another object holds it: the object stays
    // unregistered and the caller destroys it.
    static bool RegisterInstanceID(Object* object);
    static bool RegisterInstanceIDNoLock(Object* object);
    // Stores the class's type index first, then registers without the mutex (false as above).
    static bool SetTypeIndexAndRegisterNoLock(Object* object);

    // --- identity and flags ---
    int32_t GetInstanceID() const { return m_InstanceID; }
    // Where every engine object keeps its instance ID: the script side reads it there directly.
    static size_t GetOffsetOfInstanceIdMember();
    // Only for objects not registered yet (the loading path assigns file-backed IDs this way).
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    MemLabelId GetMemoryLabel() const { return MemLabelId(static_cast<int32_t>(m_Flags & kMemLabelMask)); }
    uint32_t GetHideFlags() const { return (m_Flags >> kHideFlagsShift) & kHideFlagsMask; }
    // Hide-flag bit 2 (value 4): the shutdown clean-up and the scripting layer test it.
    bool HasHideFlagBit2() const { return (GetHideFlags() & 4u) != 0; }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    // Set by the persistent manager for objects that belong to a serialized file.
    void SetIsPersistent(bool persistent);
    // kUnregisteredTypeIndex until the object is registered.
    uint32_t GetRuntimeTypeIndex() const { return m_Flags >> kTypeIndexShift; }
    int32_t GetClassID() const { return GetTypeRecord()->classID; }
    const char* GetClassName() const { return GetTypeRecord()->name; }
    // "Derives from" through the flag word's type index: valid once the object is registered.
    bool IsDerivedFrom(const TypeRecord* base) const
    {
        return TypeRecord::IsTypeIndexDerivedFrom(GetRuntimeTypeIndex(), base);
    }
    template <class T> bool Is() const { return IsDerivedFrom(T::GetTypeStatic()); }

    // --- event list (main thread, or under the owner's own lock) ---
    void AddEvent(ObjectEventCallback callback, void* userData);
    // Unlinks the first node with this callback and user data; nothing when there is none.
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    // Calls every node's callback; callbacks may remove nodes, their own included.
    void InvokeEvent(ObjectEventKind eventKind);
    bool HasEventList() const { return m_EventList != nullptr; }

    const ScriptingGCHandle& GetScriptHandle() const { return m_ScriptHandle; }

protected:
    // Stores the class's type index in the flag word (registration does it; so does the loading path).
    void SetRuntimeTypeIndex(uint32_t typeIndex);

private:
    friend class ObjectRegistryAccess;

    // Releases every node and clears the list (unregistration, after the destroy event).
    void ReleaseEventList();

    static TypeRecord s_TypeRecord;

    int32_t m_InstanceID = 0;     // byte offset 8: the script layer reads instance IDs there
    uint32_t m_Flags = 0;         // label, hide flags, persistent bit, runtime type index
    ObjectEventNode* m_EventList = nullptr;
    ScriptingGCHandle m_ScriptHandle; // the link to the script wrapper
};

// The object as a T when its class is T or derives from T; null otherwise (and for null).
template <class T> T* DynamicObjectCast(Object* object)
{
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}
template <class T> const T* DynamicObjectCast(const Object* object)
{
    return object != nullptr && object->Is<T>() ? static_cast<const T*>(object) : nullptr;
}
