#include "StandIns/ScriptRuntime/CorlibLibrary.h"

#include "StandIns/ScriptRuntime/BitArray.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"
#include "StandIns/ScriptRuntime/Stack.h"

namespace System::Collections
{
using ScriptRuntime::Ref;
using ObjectList = Generic::List<Object>;
using ObjectTable = Generic::Dictionary<Object, Object>;

namespace
{
ObjectList& ListOf(const Ref<Object>& list)
{
    return *static_cast<ObjectList*>(list.GetObject());
}
ObjectTable& TableOf(const Ref<Object>& table)
{
    return *static_cast<ObjectTable*>(table.GetObject());
}
} // namespace

void ArrayList::Ctor()
{
    Object::Ctor();
    m_List = ScriptRuntime::New<ObjectList>();
}
int32_t ArrayList::get_Count()
{
    return ListOf(m_List).Count();
}
Ref<Object> ArrayList::get_Item(int32_t index)
{
    return ListOf(m_List)[index];
}
void ArrayList::set_Item(int32_t index, Ref<Object> value)
{
    ListOf(m_List).Set(index, value);
}
int32_t ArrayList::Add(Ref<Object> value)
{
    ListOf(m_List).Add(value);
    return ListOf(m_List).Count() - 1;
}
bool ArrayList::Contains(Ref<Object> value)
{
    return ListOf(m_List).Contains(value);
}
int32_t ArrayList::IndexOf(Ref<Object> value)
{
    return ListOf(m_List).IndexOf(value);
}
void ArrayList::Insert(int32_t index, Ref<Object> value)
{
    ListOf(m_List).Insert(index, value);
}
void ArrayList::Remove(Ref<Object> value)
{
    ListOf(m_List).Remove(value);
}
void ArrayList::RemoveAt(int32_t index)
{
    ListOf(m_List).RemoveAt(index);
}
void ArrayList::Clear()
{
    ListOf(m_List).Clear();
}
Ref<IEnumerator> ArrayList::GetEnumerator()
{
    return ScriptRuntime::GetEnumerator(m_List.GetObject());
}

void Hashtable::Ctor()
{
    Object::Ctor();
    m_Table = ScriptRuntime::New<ObjectTable>();
}
int32_t Hashtable::get_Count()
{
    return TableOf(m_Table).Count();
}
Ref<Object> Hashtable::get_Item(Ref<Object> key)
{
    Ref<Object>* value = TableOf(m_Table).Find(key);
    return value != nullptr ? *value : Ref<Object>();
}
void Hashtable::set_Item(Ref<Object> key, Ref<Object> value)
{
    TableOf(m_Table).set_Item(key, value);
}
void Hashtable::Add(Ref<Object> key, Ref<Object> value)
{
    TableOf(m_Table).Add(key, value);
}
bool Hashtable::Contains(Ref<Object> key)
{
    return TableOf(m_Table).ContainsKey(key);
}
void Hashtable::Remove(Ref<Object> key)
{
    TableOf(m_Table).Remove(key);
}
void Hashtable::Clear()
{
    TableOf(m_Table).Clear();
}
Ref<IEnumerator> Hashtable::GetEnumerator()
{
    return TableOf(m_Table).GetEnumerator();
}

void RegisterCollectionClasses(ScriptRuntime::Image* corlib)
{
    using namespace ScriptRuntime;
    const uint32_t kAbstract = kMethodPublic | kMethodVirtual | kMethodAbstract;
    const uint32_t kOverride = kMethodPublic | kMethodVirtual | kMethodFinal;
    DefineClass<IList>(corlib, "System.Collections", "IList")
        .Method<&IList::get_Count>("get_Count", kAbstract)
        .Method<&IList::get_Item>("get_Item", kAbstract)
        .Method<&IList::set_Item>("set_Item", kAbstract)
        .Method<&IList::Add>("Add", kAbstract)
        .Method<&IList::Contains>("Contains", kAbstract)
        .Method<&IList::IndexOf>("IndexOf", kAbstract)
        .Method<&IList::Insert>("Insert", kAbstract)
        .Method<&IList::Remove>("Remove", kAbstract)
        .Method<&IList::RemoveAt>("RemoveAt", kAbstract)
        .Method<&IList::Clear>("Clear", kAbstract)
        .Method<&IList::get_IsReadOnly>("get_IsReadOnly", kAbstract)
        .Method<&IList::get_IsFixedSize>("get_IsFixedSize", kAbstract)
        .Get()
        ->AddInterface(ClassOf<IEnumerable>(), nullptr);
    DefineClass<IDictionary>(corlib, "System.Collections", "IDictionary")
        .Method<&IDictionary::get_Count>("get_Count", kAbstract)
        .Method<&IDictionary::get_Item>("get_Item", kAbstract)
        .Method<&IDictionary::set_Item>("set_Item", kAbstract)
        .Method<&IDictionary::Add>("Add", kAbstract)
        .Method<&IDictionary::Contains>("Contains", kAbstract)
        .Method<&IDictionary::Remove>("Remove", kAbstract)
        .Method<&IDictionary::Clear>("Clear", kAbstract)
        .Method<&IDictionary::get_IsReadOnly>("get_IsReadOnly", kAbstract)
        .Method<&IDictionary::get_IsFixedSize>("get_IsFixedSize", kAbstract)
        .Get()
        ->AddInterface(ClassOf<IEnumerable>(), nullptr);
    DefineClass<ArrayList>(corlib, "System.Collections", "ArrayList")
        .Interface<IList>()
        .Interface<IEnumerable>()
        .Field("m_List", &ArrayList::m_List, kFieldPrivate)
        .Constructor()
        .Method<&ArrayList::get_Count>("get_Count", kOverride)
        .Method<&ArrayList::get_Item>("get_Item", kOverride)
        .Method<&ArrayList::set_Item>("set_Item", kOverride)
        .Method<&ArrayList::Add>("Add", kOverride)
        .Method<&ArrayList::Contains>("Contains", kOverride)
        .Method<&ArrayList::IndexOf>("IndexOf", kOverride)
        .Method<&ArrayList::Insert>("Insert", kOverride)
        .Method<&ArrayList::Remove>("Remove", kOverride)
        .Method<&ArrayList::RemoveAt>("RemoveAt", kOverride)
        .Method<&ArrayList::Clear>("Clear", kOverride)
        .Method<&ArrayList::get_IsReadOnly>("get_IsReadOnly", kOverride)
        .Method<&ArrayList::get_IsFixedSize>("get_IsFixedSize", kOverride)
        .Method<&ArrayList::GetEnumerator>("GetEnumerator", kOverride);
    DefineClass<Hashtable>(corlib, "System.Collections", "Hashtable")
        .Interface<IDictionary>()
        .Interface<IEnumerable>()
        .Field("m_Table", &Hashtable::m_Table, kFieldPrivate)
        .Constructor()
        .Method<&Hashtable::get_Count>("get_Count", kOverride)
        .Method<&Hashtable::get_Item>("get_Item", kOverride)
        .Method<&Hashtable::set_Item>("set_Item", kOverride)
        .Method<&Hashtable::Add>("Add", kOverride)
        .Method<&Hashtable::Contains>("Contains", kOverride)
        .Method<&Hashtable::Remove>("Remove", kOverride)
        .Method<&Hashtable::Clear>("Clear", kOverride)
        .Method<&Hashtable::get_IsReadOnly>("get_IsReadOnly", kOverride)
        .Method<&Hashtable::get_IsFixedSize>("get_IsFixedSize", kOverride)
        .Method<&Hashtable::GetEnumerator>("GetEnumerator", kOverride);
    RegisterStackClass(corlib);
    RegisterBitArrayClass(corlib);
    ScriptRuntime::Detail::RegisterLayoutEnumerator(corlib);
}
} // namespace System::Collections
