#pragma once
// Core-library classes that the engine names by handle (its common script classes) but that script
// code of this build does not use: they register with their place in the class hierarchy and the
// members the engine calls, and nothing more (no collection behaviour, no date arithmetic).
// System.MulticastDelegate sits between System.Delegate and every Action/Func class, as in the
// original class library.
#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/DateTime.h"
#include "StandIns/ScriptRuntime/Enumerator.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>

namespace System
{
// Every object whose resources script code releases explicitly.
class IDisposable
{
    SCRIPT_INTERFACE(IDisposable)

public:
    virtual void Dispose() = 0;
};

// The usage rules of an attribute class: the elements it may be put on (a bit set of targets: class 4,
// struct 8, enum 16, constructor 32, method 64, interface 1024; -1 all), whether one element may
// carry it more than once, and whether derived classes inherit it. The engine reads the three fields
// by name.
class AttributeUsageAttribute : public Attribute
{
    SCRIPT_CLASS(AttributeUsageAttribute, Attribute)

public:
    void Ctor(int32_t validOn)
    {
        Attribute::Ctor();
        m_attributeTarget = validOn;
    }
    // The named arguments AllowMultiple and Inherited, given in that order.
    void Ctor(int32_t validOn, bool allowMultiple, bool inherited)
    {
        Ctor(validOn);
        m_allowMultiple = allowMultiple;
        m_inherited = inherited;
    }

    int32_t m_attributeTarget = -1;
    bool m_allowMultiple = false;
    bool m_inherited = true;
};

// Marks a member that should no longer be used: the message names its replacement; error makes a use
// an error rather than a warning for tools that check.
class ObsoleteAttribute final : public Attribute
{
    SCRIPT_CLASS(ObsoleteAttribute, Attribute)

public:
    void Ctor(ScriptRuntime::Ref<String> message, bool error)
    {
        Attribute::Ctor();
        m_Message = static_cast<ScriptRuntime::Ref<String>&&>(message);
        m_Error = error;
    }

    ScriptRuntime::Ref<String> m_Message;
    bool m_Error = false;
};

} // namespace System

namespace System::Runtime::CompilerServices
{
// Marks the field of a fixed-size buffer (a struct holding the element in its field
// "FixedElementField", sized for the whole buffer): the element type and the element count.
class FixedBufferAttribute : public Attribute
{
    SCRIPT_CLASS(FixedBufferAttribute, Attribute)

public:
    void Ctor() { Attribute::Ctor(); }
    void Ctor(ScriptRuntime::Ref<Type> elementType, int32_t length)
    {
        m_ElementType = elementType;
        m_Length = length;
    }
    Type* GetElementType() const { return m_ElementType.Get(); }
    int32_t GetLength() const { return m_Length; }

    ScriptRuntime::Ref<Type> m_ElementType;
    int32_t m_Length = 0;
};
} // namespace System::Runtime::CompilerServices

namespace System::Collections
{
// A list of objects by index. Arrays and List<T> answer it through their class records (their C++
// layout has no room for an interface) and the runtime's enumeration entry (RuntimeEnumeration.h).
class IList : public IEnumerable
{
    SCRIPT_INTERFACE(IList)

public:
    virtual int32_t get_Count() = 0;
    virtual ScriptRuntime::Ref<Object> get_Item(int32_t index) = 0;
    virtual void set_Item(int32_t index, ScriptRuntime::Ref<Object> value) = 0;
    virtual int32_t Add(ScriptRuntime::Ref<Object> value) = 0; // the index it took
    virtual bool Contains(ScriptRuntime::Ref<Object> value) = 0;
    virtual int32_t IndexOf(ScriptRuntime::Ref<Object> value) = 0; // -1 when absent
    virtual void Insert(int32_t index, ScriptRuntime::Ref<Object> value) = 0;
    virtual void Remove(ScriptRuntime::Ref<Object> value) = 0;
    virtual void RemoveAt(int32_t index) = 0;
    virtual void Clear() = 0;
    virtual bool get_IsReadOnly() = 0;
    virtual bool get_IsFixedSize() = 0;
};

// Values by key, both objects. A null key raises ArgumentNullException; reading a missing key gives null.
class IDictionary : public IEnumerable
{
    SCRIPT_INTERFACE(IDictionary)

public:
    virtual int32_t get_Count() = 0;
    virtual ScriptRuntime::Ref<Object> get_Item(ScriptRuntime::Ref<Object> key) = 0;
    virtual void set_Item(ScriptRuntime::Ref<Object> key, ScriptRuntime::Ref<Object> value) = 0;
    virtual void Add(ScriptRuntime::Ref<Object> key, ScriptRuntime::Ref<Object> value) = 0; // raises on a present key
    virtual bool Contains(ScriptRuntime::Ref<Object> key) = 0;
    virtual void Remove(ScriptRuntime::Ref<Object> key) = 0;
    virtual void Clear() = 0;
    virtual bool get_IsReadOnly() = 0;
    virtual bool get_IsFixedSize() = 0;
};

// A list of objects over a List<Object> (traced).
class ArrayList : public Object, public IList
{
    SCRIPT_CLASS(ArrayList, Object)

public:
    void Ctor();
    int32_t get_Count() override;
    ScriptRuntime::Ref<Object> get_Item(int32_t index) override;
    void set_Item(int32_t index, ScriptRuntime::Ref<Object> value) override;
    int32_t Add(ScriptRuntime::Ref<Object> value) override;
    bool Contains(ScriptRuntime::Ref<Object> value) override;
    int32_t IndexOf(ScriptRuntime::Ref<Object> value) override;
    void Insert(int32_t index, ScriptRuntime::Ref<Object> value) override;
    void Remove(ScriptRuntime::Ref<Object> value) override;
    void RemoveAt(int32_t index) override;
    void Clear() override;
    bool get_IsReadOnly() override { return false; }
    bool get_IsFixedSize() override { return false; }
    ScriptRuntime::Ref<IEnumerator> GetEnumerator() override;

private:
    friend void RegisterCollectionClasses(ScriptRuntime::Image* corlib);
    ScriptRuntime::Ref<Object> m_List; // a List<Object>, made by Ctor
};

// Values by key over a Dictionary<Object, Object> (traced).
class Hashtable : public Object, public IDictionary
{
    SCRIPT_CLASS(Hashtable, Object)

public:
    void Ctor();
    int32_t get_Count() override;
    ScriptRuntime::Ref<Object> get_Item(ScriptRuntime::Ref<Object> key) override;
    void set_Item(ScriptRuntime::Ref<Object> key, ScriptRuntime::Ref<Object> value) override;
    void Add(ScriptRuntime::Ref<Object> key, ScriptRuntime::Ref<Object> value) override;
    bool Contains(ScriptRuntime::Ref<Object> key) override;
    void Remove(ScriptRuntime::Ref<Object> key) override;
    void Clear() override;
    bool get_IsReadOnly() override { return false; }
    bool get_IsFixedSize() override { return false; }
    ScriptRuntime::Ref<IEnumerator> GetEnumerator() override; // the entries, as KeyValuePair<Object, Object>

private:
    friend void RegisterCollectionClasses(ScriptRuntime::Image* corlib);
    ScriptRuntime::Ref<Object> m_Table; // a Dictionary<Object, Object>, made by Ctor
};

// Runtime start-up: IList, IDictionary, ArrayList, Hashtable, the non-generic and generic Stack, and the
// enumeration of arrays and strings.
void RegisterCollectionClasses(ScriptRuntime::Image* corlib);
} // namespace System::Collections

namespace ScriptRuntime
{
class Image;
namespace Detail
{
// Runtime start-up, after System.Delegate and System.Attribute registered.
void RegisterCorlibLibraryClasses(Image* corlib);
} // namespace Detail
} // namespace ScriptRuntime
