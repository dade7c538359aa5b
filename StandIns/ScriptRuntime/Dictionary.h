#pragma once
// System.Collections.Generic.Dictionary<TKey, TValue> over the shared hash table (HashTable.h): entries
// in place, traced by the collector; insertion order while nothing was removed; the keys' own equality
// or an IEqualityComparer<TKey>. A null key raises ArgumentNullException. Changing the dictionary while
// it is enumerated (range-for or GetEnumerator) raises InvalidOperationException at the next step. An
// example is at Dictionary.
#include "StandIns/ScriptRuntime/CollectionEnumerator.h"
#include "StandIns/ScriptRuntime/HashTable.h"
#include "StandIns/ScriptRuntime/Out.h"

#include <cstddef>
#include <cstdint>

namespace System::Collections::Generic
{
template <class K, class V> struct KeyValuePair
{
    static constexpr bool kScriptValueType = true;
    using ScriptSelf = KeyValuePair;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }

    ScriptRuntime::StorageOf<K> key;
    ScriptRuntime::StorageOf<V> value;

    const ScriptRuntime::StorageOf<K>& get_Key() const { return key; }
    const ScriptRuntime::StorageOf<V>& get_Value() const { return value; }

private:
    static ScriptRuntime::Class* DefineClass()
    {
        using namespace ScriptRuntime::Detail;
        ScriptRuntime::ValueDestroyFn destroy = nullptr;
        if constexpr (!std::is_trivially_destructible_v<KeyValuePair>)
            destroy = [](void* pair) { static_cast<KeyValuePair*>(pair)->~KeyValuePair(); };
        ScriptRuntime::Class* cls =
            CreateGenericValueClass("System.Collections.Generic", "KeyValuePair`2",
                                    {ScriptRuntime::ClassOf<K>(), ScriptRuntime::ClassOf<V>()},
                                    static_cast<int32_t>(sizeof(KeyValuePair)), destroy);
        if (cls == nullptr)
            return nullptr;
        AddSlot<ScriptRuntime::StorageOf<K>>(cls, "key", 16 + static_cast<int32_t>(offsetof(KeyValuePair, key)));
        AddSlot<ScriptRuntime::StorageOf<V>>(cls, "value", 16 + static_cast<int32_t>(offsetof(KeyValuePair, value)));
        return cls;
    }
};

template <class K, class V> class IReadOnlyDictionary : public IEnumerable<KeyValuePair<K, V>>
{
public:
    using ScriptSelf = IReadOnlyDictionary;
    using KeyStorage = ScriptRuntime::StorageOf<K>;
    using ValueStorage = ScriptRuntime::StorageOf<V>;
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = ScriptRuntime::Detail::CreateGenericInterfaceClass(
            "System.Collections.Generic", "IReadOnlyDictionary`2", {ScriptRuntime::ClassOf<K>(), ScriptRuntime::ClassOf<V>()},
            {ScriptRuntime::ClassOf<IEnumerable<KeyValuePair<K, V>>>()});
        return s_Class;
    }
    virtual int32_t get_Count() = 0;
    virtual bool ContainsKey(const KeyStorage& key) = 0;
    virtual bool TryGetValue(const KeyStorage& key, ScriptRuntime::Out<ValueStorage> value) = 0;
    virtual ValueStorage get_Item(const KeyStorage& key) = 0;
};

//   auto ages = New<Dictionary<String, int32_t>>();
//   ages->Add(name, 3);                        // ArgumentException when the key is present
//   ages->set_Item(name, 4);                   // adds or replaces
//   int32_t age; if (ages->TryGetValue(name, Out(age))) ...
//   for (auto& entry : *ages) use(entry.get_Key(), entry.get_Value());
template <class K, class V> class Dictionary final : public Object, public IReadOnlyDictionary<K, V>
{
    using Table = ScriptRuntime::Detail::HashTable<ScriptRuntime::StorageOf<K>, ScriptRuntime::StorageOf<V>, false>;

public:
    using ScriptSelf = Dictionary;
    using ScriptBase = Object;
    using KeyStorage = ScriptRuntime::StorageOf<K>;
    using ValueStorage = ScriptRuntime::StorageOf<V>;
    using Pair = KeyValuePair<K, V>;
    using Entry = typename Table::Entry;
    static ScriptRuntime::Class* StaticClass()
    {
        static_assert(!ScriptRuntime::IsRef<K>::value && !ScriptRuntime::IsRef<V>::value,
                      "use Dictionary<Foo, Bar>, not Dictionary<Ref<Foo>, ...>: references are implied");
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }

    void Ctor() { Object::Ctor(); }
    void Ctor(int32_t capacity) { m_Table.Reserve(capacity); }
    void Ctor(IEqualityComparer<K>* comparer) { m_Table.SetComparer(comparer); }
    void Ctor(int32_t capacity, IEqualityComparer<K>* comparer)
    {
        m_Table.Reserve(capacity);
        m_Table.SetComparer(comparer);
    }
    // Room for capacity entries without growing again (ArgumentOutOfRangeException below 0); the capacity.
    int32_t EnsureCapacity(int32_t capacity) { return m_Table.Reserve(capacity); }

    int32_t get_Count() override { return m_Table.Size(); }
    int32_t Count() const { return m_Table.Size(); }
    // Changes with every addition, removal and replacement: what a holder resolved from the entries
    // stays right while it is unchanged.
    int32_t Version() const { return m_Table.Version(); }
    IEqualityComparer<K>* get_Comparer() const { return m_Table.GetComparer(); }

    // ArgumentException when the key is present.
    void Add(const KeyStorage& key, const ValueStorage& value)
    {
        bool added;
        Entry& entry = m_Table.FindOrAdd(key, added);
        if (!added)
            ScriptRuntime::Detail::ThrowDuplicateKey();
        entry.m_Value = value;
    }
    // The indexer: adds the key or replaces its value (either is a change for enumerations).
    void set_Item(const KeyStorage& key, const ValueStorage& value)
    {
        bool added;
        m_Table.FindOrAdd(key, added).m_Value = value;
        if (!added)
            m_Table.MarkChanged();
    }
    // KeyNotFoundException when the key is absent.
    ValueStorage get_Item(const KeyStorage& key) override
    {
        const int32_t index = m_Table.Find(key);
        if (index < 0)
            ScriptRuntime::Detail::ThrowKeyNotFound();
        return m_Table.EntryAt(index).m_Value;
    }
    bool TryGetValue(const KeyStorage& key, ScriptRuntime::Out<ValueStorage> value) override
    {
        const int32_t index = m_Table.Find(key);
        value = index >= 0 ? m_Table.EntryAt(index).m_Value : ValueStorage();
        return index >= 0;
    }
    // Where the key's value lies (valid until the dictionary changes); null when absent.
    ValueStorage* Find(const KeyStorage& key)
    {
        const int32_t index = m_Table.Find(key);
        return index >= 0 ? &m_Table.EntryAt(index).m_Value : nullptr;
    }
    bool ContainsKey(const KeyStorage& key) override { return m_Table.Find(key) >= 0; }
    bool ContainsValue(const ValueStorage& value) const
    {
        for (const Entry& entry : *this)
            if (ScriptRuntime::Detail::DefaultEquals(entry.m_Value, value))
                return true;
        return false;
    }
    bool Remove(const KeyStorage& key) { return m_Table.Remove(key); }
    bool Remove(const KeyStorage& key, ScriptRuntime::Out<ValueStorage> value)
    {
        *value = ValueStorage();
        return m_Table.Remove(key, &*value);
    }
    void Clear() { m_Table.Clear(); }

    ScriptRuntime::Ref<IEnumerator<Pair>> GetTypedEnumerator() override
    {
        return ScriptRuntime::New<CollectionEnumerator<Dictionary, Pair>>(this);
    }

    // Range-for over the entries (get_Key(), get_Value()).
    using Iterator = typename Table::template Iterator<Entry>;
    Iterator begin() const { return Iterator(&m_Table, 0); }
    Iterator end() const { return Iterator(&m_Table, m_Table.End()); }

    // For CollectionEnumerator.
    int32_t EnumerationVersion() const { return m_Table.Version(); }
    bool AdvanceEnumeration(int32_t& index, int32_t version, Pair& current) const
    {
        index = m_Table.NextUsed(index, version);
        if (index >= m_Table.End())
        {
            current = Pair();
            return false;
        }
        const Entry& entry = m_Table.EntryAt(index++);
        current = Pair{entry.m_Key, entry.m_Value};
        return true;
    }

private:
    static ScriptRuntime::Class* DefineClass()
    {
        using namespace ScriptRuntime::Detail;
        ScriptRuntime::Class* cls = CreateGenericClass(
            "System.Collections.Generic", "Dictionary`2", {ScriptRuntime::ClassOf<K>(), ScriptRuntime::ClassOf<V>()},
            static_cast<int32_t>(sizeof(Dictionary)), &ConstructAt<Dictionary>);
        if (cls == nullptr)
            return nullptr;
        Table::DescribeSlots(cls, MemberOffset(&Dictionary::m_Table));
        AddInterfaces<Dictionary, IReadOnlyDictionary<K, V>, IEnumerable<Pair>, Collections::IEnumerable>(cls);
        return cls;
    }

    Table m_Table;
};
} // namespace System::Collections::Generic
