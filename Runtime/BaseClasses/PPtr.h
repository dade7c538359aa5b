#pragma once
// A persistent pointer: the instance ID of an object of class T (or of a class derived from it),
// resolved through the object registry on each use. It dangles safely: once the object is destroyed
// it resolves to null. Resolving an ID of an object that is not in memory asks the persistent
// manager to load it (PersistentObjectHooks); without one it resolves to null.
//
// Hold a PPtr (or an instance ID) across frames instead of a raw pointer. Resolution is main-thread
// work (it may load); loading threads resolve IDs with InstanceIDToObjectThreadSafe.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <cstdint>
#include <type_traits>

template <class T> class PPtr
{
public:
    constexpr PPtr() = default;
    explicit constexpr PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}
    template <class U> requires std::is_convertible_v<U*, T*> PPtr(const PPtr<U>& other) : m_InstanceID(other.GetInstanceID()) {}

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
        return *this;
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    // True when the pointer names an object, live or not.
    bool IsSet() const { return m_InstanceID != 0; }

    // The object, or null when the ID is 0, names no live or loadable object, or names an object
    // of a class that does not derive from T.
    T* Resolve() const { return DynamicObjectCast<T>(InstanceIDToObject(m_InstanceID)); }
    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    // Whether the object is live or loadable, without loading it.
    bool IsValid() const { return m_InstanceID != 0 && IsObjectAvailable(m_InstanceID); }

    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }
    friend bool operator<(const PPtr& a, const PPtr& b) { return a.m_InstanceID < b.m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};
