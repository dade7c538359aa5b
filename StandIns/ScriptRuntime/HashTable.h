#pragma once
// The hash table behind Dictionary<K, V>, HashSet<T> and Hashtable: entries kept in place in one
// managed array of structs (hash, chain link, key, value), so the collector traces keys and values
// where they lie and no entry is an object of its own. Buckets are a power of two, reached by a
// multiplicative mix of the hash. New entries go to the end of the array, so entries come back in
// insertion order while nothing was removed; a removed entry's place joins a free list that later
// additions fill first. Not thread-safe: one thread changes a table at a time.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/CollectionInterfaces.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace ScriptRuntime::Detail
{
[[noreturn]] void ThrowDuplicateKey();
[[noreturn]] void ThrowKeyNotFound();
// The capacity after `capacity` for `needed` entries: a power of two, at least 4; raises
// OutOfMemoryException beyond the largest array.
int32_t GrownHashCapacity(int32_t capacity, int32_t needed);
int32_t BucketShift(int32_t capacity); // 32 - log2(capacity)
Class* CreateHashEntryClass(Class* keyClass, Class* valueClass, int32_t entrySize, ValueDestroyFn destroy);

// The payload of a set's entries: nothing.
struct NoValue
{
};

// The element type whose storage type is S (Foo for Ref<Foo>).
template <class S> struct ElementOfStorage
{
    using Type = S;
};
template <class S> struct ElementOfStorage<Ref<S>>
{
    using Type = S;
};

template <class K, class V> struct HashEntry
{
    static constexpr bool kScriptValueType = true;
    static constexpr bool kHasValue = !std::is_same_v<V, NoValue>;
    using ScriptSelf = HashEntry;
    static Class* StaticClass()
    {
        static Class* const s_Class = DefineClass();
        return s_Class;
    }

    int32_t m_Hash;
    int32_t m_Next; // used: index + 1 of the next entry of the chain (0 ends it); free: below 0
    K m_Key;
    [[no_unique_address]] V m_Value;

    const K& get_Key() const { return m_Key; }
    V& get_Value() { return m_Value; }
    const V& get_Value() const { return m_Value; }

private:
    static Class* DefineClass()
    {
        Class* valueClass = nullptr;
        if constexpr (kHasValue)
            valueClass = ClassOf<typename ElementOfStorage<V>::Type>();
        ValueDestroyFn destroy = nullptr;
        if constexpr (!std::is_trivially_destructible_v<HashEntry>)
            destroy = [](void* entry) { static_cast<HashEntry*>(entry)->~HashEntry(); };
        Class* cls = CreateHashEntryClass(ClassOf<typename ElementOfStorage<K>::Type>(), valueClass,
                                          static_cast<int32_t>(sizeof(HashEntry)), destroy);
        if (cls == nullptr)
            return nullptr;
        AddSlot<K>(cls, "key", 16 + static_cast<int32_t>(offsetof(HashEntry, m_Key)));
        if constexpr (kHasValue)
            AddSlot<V>(cls, "value", 16 + static_cast<int32_t>(offsetof(HashEntry, m_Value)));
        return cls;
    }
};

// K and V are storage types (Ref<Foo> for references). AllowNull: whether a null key is a key (sets)
// or raises ArgumentNullException (dictionaries).
template <class K, class V, bool AllowNull> class HashTable
{
public:
    using Entry = HashEntry<K, V>;
    using Comparer = System::Collections::Generic::IEqualityComparer<typename ElementOfStorage<K>::Type>;

    // The owner's class record: the table's reference slots, the table at `offset` in the object.
    static void DescribeSlots(Class* cls, int32_t offset)
    {
        AddTracedSlot(cls, offset + static_cast<int32_t>(offsetof(HashTable, m_Buckets)));
        AddTracedSlot(cls, offset + static_cast<int32_t>(offsetof(HashTable, m_Entries)));
        AddTracedSlot(cls, offset + static_cast<int32_t>(offsetof(HashTable, m_Comparer)));
    }

    // Room for capacity entries without growing again; returns the capacity.
    int32_t Reserve(int32_t capacity)
    {
        if (capacity < 0)
            ThrowArgumentOutOfRange("capacity");
        if (capacity > Capacity())
            Resize(GrownHashCapacity(0, capacity));
        return Capacity();
    }
    void SetComparer(Comparer* comparer) { m_Comparer = comparer; }
    Comparer* GetComparer() const { return m_Comparer.Get(); }

    int32_t Size() const { return m_Count - m_FreeCount; }
    int32_t Version() const { return m_Version; }
    void MarkChanged() { ++m_Version; } // a value replaced in place: enumerations in progress end
    int32_t End() const { return m_Count; } // entries below this index may be in use
    bool IsUsed(int32_t index) const { return EntryAt(index).m_Next >= 0; }
    Entry& EntryAt(int32_t index) const { return m_Entries.Get()->Data()[index]; }

    // The index of the key's entry, or -1.
    int32_t Find(const K& key) const
    {
        if (m_Buckets.IsNull())
        {
            (void)HashOf(key); // a null key raises even in an empty dictionary
            return -1;
        }
        const int32_t hash = HashOf(key);
        const Entry* entries = m_Entries.Get()->Data();
        for (int32_t link = m_Buckets.Get()->Data()[BucketOf(hash)]; link != 0;)
        {
            const Entry& entry = entries[link - 1];
            if (entry.m_Hash == hash && KeysEqual(entry.m_Key, key))
                return link - 1;
            link = entry.m_Next;
        }
        return -1;
    }

    // The key's entry: the one present (added false) or a new one holding the key (added true; its value
    // is the default, for the caller to set).
    Entry& FindOrAdd(const K& key, bool& added)
    {
        const int32_t hash = HashOf(key);
        if (!m_Buckets.IsNull())
        {
            Entry* entries = m_Entries.Get()->Data();
            for (int32_t link = m_Buckets.Get()->Data()[BucketOf(hash)]; link != 0;)
            {
                Entry& entry = entries[link - 1];
                if (entry.m_Hash == hash && KeysEqual(entry.m_Key, key))
                {
                    added = false;
                    return entry;
                }
                link = entry.m_Next;
            }
        }
        added = true;
        int32_t index;
        if (m_FreeCount > 0)
        {
            index = m_FreeList;
            m_FreeList = -2 - EntryAt(index).m_Next;
            --m_FreeCount;
        }
        else
        {
            if (m_Count == Capacity())
                Resize(GrownHashCapacity(Capacity(), m_Count + 1));
            index = m_Count++;
        }
        Entry& entry = EntryAt(index);
        int32_t& bucket = m_Buckets.Get()->Data()[BucketOf(hash)];
        entry.m_Hash = hash;
        entry.m_Next = bucket;
        entry.m_Key = key;
        bucket = index + 1;
        ++m_Version;
        return entry;
    }

    // Removes the key's entry; false when absent. The removed value moves to *removed when given.
    bool Remove(const K& key, V* removed = nullptr)
    {
        const int32_t hash = HashOf(key);
        if (m_Buckets.IsNull())
            return false;
        Entry* entries = m_Entries.Get()->Data();
        int32_t* link = &m_Buckets.Get()->Data()[BucketOf(hash)];
        while (*link != 0)
        {
            const int32_t index = *link - 1;
            Entry& entry = entries[index];
            if (entry.m_Hash == hash && KeysEqual(entry.m_Key, key))
            {
                *link = entry.m_Next;
                if (removed != nullptr)
                    *removed = std::move(entry.m_Value);
                entry.m_Key = K();
                entry.m_Value = V();
                entry.m_Next = -2 - m_FreeList;
                m_FreeList = index;
                ++m_FreeCount;
                ++m_Version;
                return true;
            }
            link = &entry.m_Next;
        }
        return false;
    }

    void Clear()
    {
        if (m_Count > 0)
        {
            Entry* entries = m_Entries.Get()->Data();
            for (int32_t i = 0; i < m_Count; ++i)
                entries[i] = Entry();
            int32_t* buckets = m_Buckets.Get()->Data();
            for (int32_t i = 0, n = m_Buckets.Get()->Length(); i < n; ++i)
                buckets[i] = 0;
        }
        m_Count = 0;
        m_FreeList = -1;
        m_FreeCount = 0;
        ++m_Version;
    }

    // The next entry in use from `index` on (enumerations); End() when none is left. A change since
    // `version` raises InvalidOperationException.
    int32_t NextUsed(int32_t index, int32_t version) const
    {
        if (version != m_Version)
            ThrowCollectionModified();
        while (index < m_Count && !IsUsed(index))
            ++index;
        return index;
    }

    // Range-for over the entries in use; a change during the loop raises InvalidOperationException.
    template <class E> class Iterator
    {
    public:
        Iterator(const HashTable* table, int32_t index)
            : m_Table(table), m_Version(table->m_Version), m_Index(table->NextUsed(index, m_Version))
        {
        }
        E& operator*() const
        {
            if (m_Version != m_Table->m_Version)
                ThrowCollectionModified();
            return m_Table->EntryAt(m_Index);
        }
        Iterator& operator++()
        {
            m_Index = m_Table->NextUsed(m_Index + 1, m_Version);
            return *this;
        }
        bool operator!=(const Iterator&) const { return m_Index < m_Table->m_Count; }

    private:
        const HashTable* m_Table;
        int32_t m_Version;
        int32_t m_Index;
    };

private:
    int32_t Capacity() const { return m_Entries.IsNull() ? 0 : m_Entries.Get()->Length(); }
    int32_t BucketOf(int32_t hash) const
    {
        return static_cast<int32_t>((static_cast<uint32_t>(hash) * 0x9E3779B9u) >> m_Shift);
    }
    int32_t HashOf(const K& key) const
    {
        if constexpr (IsRef<K>::value)
            if (key.IsNull())
            {
                if constexpr (AllowNull)
                    return 0;
                else
                    ThrowArgumentNull("key");
            }
        if (!m_Comparer.IsNull())
            return m_Comparer.Get()->GetHashCode(key);
        return DefaultHash(key);
    }
    bool KeysEqual(const K& a, const K& b) const
    {
        if constexpr (IsRef<K>::value)
            if (a.IsNull() || b.IsNull())
                return a.IsNull() && b.IsNull();
        if (!m_Comparer.IsNull())
            return m_Comparer.Get()->Equals(a, b);
        return DefaultEquals(a, b);
    }
    void Resize(int32_t capacity)
    {
        Ref<System::Array<Entry>> entries = System::Array<Entry>::New(capacity);
        Ref<System::Array<int32_t>> buckets = System::Array<int32_t>::New(capacity);
        m_Shift = BucketShift(capacity);
        Entry* to = entries.Get()->Data();
        int32_t* heads = buckets.Get()->Data();
        for (int32_t i = 0; i < m_Count; ++i)
        {
            to[i] = std::move(EntryAt(i));
            if (to[i].m_Next >= 0)
            {
                int32_t& bucket = heads[BucketOf(to[i].m_Hash)];
                to[i].m_Next = bucket;
                bucket = i + 1;
            }
        }
        m_Entries = std::move(entries);
        m_Buckets = std::move(buckets);
    }

    Ref<System::Array<int32_t>> m_Buckets; // traced; index + 1 of each chain's first entry
    Ref<System::Array<Entry>> m_Entries;   // traced
    Ref<Comparer> m_Comparer;              // traced; null: the keys' own equality
    int32_t m_Count = 0;                   // entries taken from the array, free ones included
    int32_t m_FreeList = -1;
    int32_t m_FreeCount = 0;
    int32_t m_Version = 0;
    int32_t m_Shift = 32;
};
} // namespace ScriptRuntime::Detail
