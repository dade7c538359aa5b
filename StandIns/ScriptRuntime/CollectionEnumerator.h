#pragma once
// The enumerator object that the generic collections hand out (their GetEnumerator): one class template
// for every collection C, which steps it through C::AdvanceEnumeration(index, version, current). The
// collection and the current element are traced. A change of the collection after the enumerator was
// made raises InvalidOperationException at the next step.
#include "StandIns/ScriptRuntime/CollectionInterfaces.h"

#include <cstdint>

namespace System::Collections::Generic
{
template <class C, class T> class CollectionEnumerator final : public Object, public IEnumerator<T>
{
public:
    using ScriptSelf = CollectionEnumerator;
    using ScriptBase = Object;
    using Element = ScriptRuntime::StorageOf<T>;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }

    void Ctor(C* collection)
    {
        m_Collection = collection;
        m_Version = collection->EnumerationVersion();
    }
    bool MoveNext() override
    {
        return static_cast<C*>(m_Collection.GetObject())->AdvanceEnumeration(m_Index, m_Version, m_Current);
    }
    Element get_Current() override { return m_Current; }
    void Reset() override
    {
        if (m_Version != static_cast<C*>(m_Collection.GetObject())->EnumerationVersion())
            ScriptRuntime::Detail::ThrowCollectionModified();
        m_Index = 0;
        m_Current = Element();
    }

private:
    static ScriptRuntime::Class* DefineClass()
    {
        using namespace ScriptRuntime::Detail;
        ScriptRuntime::Class* cls =
            CreateGenericClass("System.Collections.Generic", "Enumerator", {ScriptRuntime::ClassOf<C>()},
                               static_cast<int32_t>(sizeof(CollectionEnumerator)),
                               &ScriptRuntime::Detail::ConstructAt<CollectionEnumerator>);
        if (cls == nullptr)
            return nullptr;
        AddSlot<ScriptRuntime::Ref<Object>>(cls, "m_Collection", MemberOffset(&CollectionEnumerator::m_Collection));
        AddSlot<Element>(cls, "m_Current", MemberOffset(&CollectionEnumerator::m_Current));
        AddInterfaces<CollectionEnumerator, IEnumerator<T>, Collections::IEnumerator, IDisposable>(cls);
        return cls;
    }

    ScriptRuntime::Ref<Object> m_Collection; // traced
    Element m_Current{};                     // traced when it holds references
    int32_t m_Index = 0;
    int32_t m_Version = 0;
};
} // namespace System::Collections::Generic
