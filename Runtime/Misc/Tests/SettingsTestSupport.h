#pragma once
// Fixtures of the settings-record tests: the object model once per process, settings objects
// created fresh, and object transfers over a byte array.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/dynamic_array.h"

using SettingsBytes = dynamic_array<uint8_t>;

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

void WriteSettings(Object& object, SettingsBytes& bytes);
size_t ReadSettings(Object& object, const SettingsBytes& bytes);
void GenerateSettingsTree(Object& object, TypeTree& tree);
size_t SafeReadSettings(Object& object, const TypeTree& stored, const SettingsBytes& bytes);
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
