#pragma once
// Fixtures of the settings-record tests: the object model once per process, settings objects
// created fresh; object transfers over a byte array come with it.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/dynamic_array.h"

// SetManagerInContext, kept out of the template so this header needs no manager-table include.
void SetSettingsInSlot(int32_t slot, Object* object);

// A settings object created and reset, destroyed at scope end; put in its manager slot when one is given.
template <class T> class ScopedSettings
{
public:
    explicit ScopedSettings(int32_t slot = -1);
    ~ScopedSettings();
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }

private:
    T* m_Object;
};

// The direct child of that name; a null iterator when there is none.
TypeTreeIterator FindChildNamed(const TypeTreeIterator& parent, const char* name);

template <class T> ScopedSettings<T>::ScopedSettings(int32_t slot)
{
    m_Object = Object::Produce<T>(0, kMemBaseObject, ObjectCreationMode::Default);
    m_Object->Reset();
    if (slot >= 0)
        SetSettingsInSlot(slot, m_Object);
}

template <class T> ScopedSettings<T>::~ScopedSettings()
{
    DestroySingleObject(m_Object);
}
