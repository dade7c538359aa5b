/*
 * Keeps a script set as the keys of one hash table whose entries carry no value. Adding, finding
 * and removing go straight to that table, which raises its version on each addition, removal and
 * Clear. The range-for iterator and the enumerator's index-and-version calls both walk it through
 * NextUsed, which skips freed places and checks the version.
 */
#pragma once
// System.Collections.Generic.HashSet<T> over the shared hash table (HashTable.h): elements in place,
// traced by the collector; insertion order while nothing was removed; the elements' own equality or an
// IEqualityComparer<T>. Null is an element like any other. Changing the set while it is enumerated
// raises InvalidOperationException at the next step.
#include "StandIns/ScriptRuntime/CollectionEnumerator.h"
#include "StandIns/ScriptRuntime/HashTable.h"

#include <cstdint>

namespace System::Collections::Generic
{
template <class T> class HashSet final : public Object, public ICollection<T>
{
    using Table = ScriptRuntime::Detail::HashTable<ScriptRuntime::StorageOf<T>, ScriptRuntime::Detail::NoValue, true>;

public:
    using ScriptSelf = HashSet;
    using ScriptBase = Object;
    using Element = ScriptRuntime::StorageOf<T>;
    static ScriptRuntime::Class* StaticClass()
    {
        static_assert(!ScriptRuntime::IsRef<T>::value, "use HashSet<Foo>, not HashSet<Ref<Foo>>: references are implied");
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }

    void Ctor() { Object::Ctor(); }
    // Belongs before the first element: entries keep the hash this comparer gave, so a later
    // change would search the wrong chains. Null means the elements' own equality.
    void Ctor(IEqualityComparer<T>* comparer) { m_Table.SetComparer(comparer); }

    int32_t get_Count() override { return m_Table.Size(); }
    int32_t Count() const { return m_Table.Size(); }
    IEqualityComparer<T>* get_Comparer() const { return m_Table.GetComparer(); }

    // False when an equal element is present already.
    bool Add(const Element& item)
    {
        bool added;
        // Sets added on both paths. A duplicate leaves the version alone, so a running enumeration
        // goes on.
        m_Table.FindOrAdd(item, added);
        return added;
    }
    void AddItem(const Element& item) override { Add(item); }
    bool Contains(const Element& item) override { return m_Table.Find(item) >= 0; }
    bool Remove(const Element& item) override { return m_Table.Remove(item); }
    void Clear() override { m_Table.Clear(); }

    ScriptRuntime::Ref<IEnumerator<T>> GetTypedEnumerator() override
    {
        return ScriptRuntime::New<CollectionEnumerator<HashSet, T>>(this);
    }

    // Range-for over the elements.
    class Iterator : public Table::template Iterator<const typename Table::Entry>
    {
    public:
        using Table::template Iterator<const typename Table::Entry>::Iterator;
        const Element& operator*() const { return Table::template Iterator<const typename Table::Entry>::operator*().m_Key; }
    };
    Iterator begin() const { return Iterator(&m_Table, 0); }
    // The loop test ignores this iterator's index and compares the moving one with the table's
    // count.
    Iterator end() const { return Iterator(&m_Table, m_Table.End()); }

    // For CollectionEnumerator.
    int32_t EnumerationVersion() const { return m_Table.Version(); }
    // index is the place to look at next. With three places taken and place 1 freed, index 1
    // yields place 2 and becomes 3; the next call finds 3 equal to End() and returns false.
    bool AdvanceEnumeration(int32_t& index, int32_t version, Element& current) const
    {
        index = m_Table.NextUsed(index, version);
        if (index >= m_Table.End())
        {
            // Drops the last element, so a finished enumeration does not keep it alive.
            current = Element();
            return false;
        }
        current = m_Table.EntryAt(index++).m_Key;
        return true;
    }

private:
    static ScriptRuntime::Class* DefineClass()
    {
        using namespace ScriptRuntime::Detail;
        ScriptRuntime::Class* cls =
            CreateGenericClass("System.Collections.Generic", "HashSet`1", {ScriptRuntime::ClassOf<T>()},
                               static_cast<int32_t>(sizeof(HashSet)), &ConstructAt<HashSet>);
        if (cls == nullptr)
            return nullptr;
        // Reports the bucket array, entry array and comparer to the collector, which could not
        // trace them otherwise.
        Table::DescribeSlots(cls, MemberOffset(&HashSet::m_Table));
        AddInterfaces<HashSet, ICollection<T>, IEnumerable<T>, Collections::IEnumerable>(cls);
        return cls;
    }

    Table m_Table;
};
} // namespace System::Collections::Generic
