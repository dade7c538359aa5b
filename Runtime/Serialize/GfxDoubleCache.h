#pragma once
// The engine's read-mostly concurrent hash map: lookups take no lock and allocate nothing; writers
// take one recursive mutex. Open addressing over a power-of-two bucket array with quadratic probing
// (the n-th probe moves n buckets further), 32 buckets to start, at most half full. Growth never
// rehashes in place: a bigger table is filled and published with one atomic store, and the old one
// is retired until the end of the next frame (readers that loaded it may go on probing it until the
// frame ends), through the end-of-frame queue or, without one, until Destroy.
//
// A bucket is published by writing its value, then its key with release ordering; a reader that
// acquires the key sees the whole value, and values never change once published. Keys are integers;
// the key with every byte 0xFE marks an empty bucket and the all-ones key is reserved, so neither
// can be stored (an insert of one stores nothing and hands the value back). Values are trivially
// copyable.
//
// Threads: Find from any thread; Initialize, Insert, ForEachAndClear and Destroy from any thread
// under the mutex. Readers must not keep bucket pointers across frames (Find returns copies).
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Serialize/EndOfFrameRetirement.h"
#include "Runtime/Threads/Primitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

// The reserved keys of integer-keyed caches.
template <class Key> struct GfxDoubleCacheDefaultEmptyDeletedGenerator
{
    static Key EmptyKey()
    {
        Key key;
        std::memset(&key, 0xFE, sizeof(key));
        return key;
    }
    static Key DeletedKey()
    {
        Key key;
        std::memset(&key, 0xFF, sizeof(key));
        return key;
    }
};

template <class Key, class Value, class Hasher, class Reserved = GfxDoubleCacheDefaultEmptyDeletedGenerator<Key>>
class GfxDoubleCache
{
    static_assert(std::is_integral_v<Key>, "keys are published with one atomic store");
    static_assert(std::is_trivially_copyable_v<Value>, "readers copy values without a lock");

public:
    static constexpr size_t kInitialBucketCount = 32;

    explicit GfxDoubleCache(MemLabelId label) : m_Label(label), m_Retired(label) {}
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;
    // Memory goes with Destroy, at shutdown, while the allocators still exist.
    ~GfxDoubleCache() = default;

    void Initialize()
    {
        Mutex::AutoLock lock(m_WriteLock);
        if (m_Table.load(std::memory_order_relaxed) == nullptr)
            m_Table.store(CreateTable(kInitialBucketCount), std::memory_order_release);
    }

    // The stored value, or notFound (also before Initialize). No lock, no allocation.
    Value Find(Key key, const Value& notFound) const
    {
        const Table* table = m_Table.load(std::memory_order_acquire);
        if (table == nullptr || key == Reserved::EmptyKey() || key == Reserved::DeletedKey())
            return notFound;
        const size_t mask = table->bucketCount - 1;
        size_t index = Hasher()(key) & mask;
        for (size_t probe = 1; probe <= table->bucketCount; ++probe)
        {
            const Bucket& bucket = table->Buckets()[index];
            const Key stored = bucket.key.load(std::memory_order_acquire);
            if (stored == key)
                return bucket.value;
            if (stored == Reserved::EmptyKey())
                return notFound;
            index = (index + probe) & mask;
        }
        return notFound;
    }

    // Stores {key, value} unless the key is present; returns the value stored under the key (the
    // first insertion wins; the caller releases what it prepared for a losing value).
    Value Insert(Key key, const Value& value)
    {
        if (key == Reserved::EmptyKey() || key == Reserved::DeletedKey())
            return value;
        Mutex::AutoLock lock(m_WriteLock);
        Table* table = m_Table.load(std::memory_order_relaxed);
        if (table == nullptr)
        {
            table = CreateTable(kInitialBucketCount);
            m_Table.store(table, std::memory_order_release);
        }
        Bucket* bucket = Probe(*table, key);
        if (bucket->key.load(std::memory_order_relaxed) == key)
            return bucket->value;
        if ((table->used + 1) * 2 > table->bucketCount)
        {
            table = Grow(*table);
            bucket = Probe(*table, key);
        }
        bucket->value = value;
        bucket->key.store(key, std::memory_order_release);
        ++table->used;
        return value;
    }

    // Calls function(value) on every stored value, then starts over with an empty table (the old
    // one is retired like a grown one).
    template <class Function> void ForEachAndClear(Function function)
    {
        Mutex::AutoLock lock(m_WriteLock);
        Table* table = m_Table.load(std::memory_order_relaxed);
        if (table == nullptr)
            return;
        for (size_t i = 0; i < table->bucketCount; ++i)
        {
            const Key key = table->Buckets()[i].key.load(std::memory_order_relaxed);
            if (key != Reserved::EmptyKey() && key != Reserved::DeletedKey())
                function(table->Buckets()[i].value);
        }
        m_Table.store(CreateTable(kInitialBucketCount), std::memory_order_release);
        Retire(table);
    }

    // Frees the table and the retired tables this cache still holds; Find gives notFound afterwards.
    void Destroy()
    {
        Mutex::AutoLock lock(m_WriteLock);
        FreeTable(m_Table.exchange(nullptr, std::memory_order_acq_rel), m_Label);
        for (Table* retired : m_Retired)
            FreeTable(retired, m_Label);
        m_Retired.clear();
        m_Retired.shrink_to_fit();
    }

    size_t GetBucketCount() const
    {
        const Table* table = m_Table.load(std::memory_order_acquire);
        return table != nullptr ? table->bucketCount : 0;
    }
    size_t GetCount() const
    {
        Mutex::AutoLock lock(m_WriteLock);
        const Table* table = m_Table.load(std::memory_order_relaxed);
        return table != nullptr ? table->used : 0;
    }
    // Tables retired while no end-of-frame queue existed (freed by Destroy).
    size_t GetHeldRetiredTableCount() const
    {
        Mutex::AutoLock lock(m_WriteLock);
        return m_Retired.size();
    }

private:
    struct Bucket
    {
        std::atomic<Key> key;
        Value value;
    };
    // The header; the buckets follow it in the same block.
    struct alignas(64) Table
    {
        size_t bucketCount;
        size_t used; // written under the mutex only
        Bucket* Buckets() { return reinterpret_cast<Bucket*>(this + 1); }
        const Bucket* Buckets() const { return reinterpret_cast<const Bucket*>(this + 1); }
    };

    // An end-of-frame callback object: frees one retired table, then itself.
    struct DelayedDeletor
    {
        Table* table;
        MemLabelId label;
        static void Run(void* userData)
        {
            DelayedDeletor* self = static_cast<DelayedDeletor*>(userData);
            const MemLabelId label = self->label;
            FreeTable(self->table, label);
            FreeWithLabel(self, label);
        }
    };

    Table* CreateTable(size_t bucketCount) const
    {
        const size_t bytes = sizeof(Table) + bucketCount * sizeof(Bucket);
        Table* table = new (AllocateWithLabel(bytes, m_Label, alignof(Table), __FILE__, __LINE__)) Table{bucketCount, 0};
        for (size_t i = 0; i < bucketCount; ++i)
        {
            Bucket* bucket = new (&table->Buckets()[i]) Bucket{};
            bucket->key.store(Reserved::EmptyKey(), std::memory_order_relaxed);
        }
        return table;
    }

    static void FreeTable(Table* table, MemLabelId label)
    {
        if (table != nullptr)
            FreeWithLabel(table, label);
    }

    // The bucket holding key, or the empty bucket that ends its probe path.
    static Bucket* Probe(Table& table, Key key)
    {
        const size_t mask = table.bucketCount - 1;
        size_t index = Hasher()(key) & mask;
        for (size_t probe = 1;; ++probe)
        {
            Bucket& bucket = table.Buckets()[index];
            const Key stored = bucket.key.load(std::memory_order_relaxed);
            if (stored == key || stored == Reserved::EmptyKey())
                return &bucket;
            index = (index + probe) & mask;
        }
    }

    // A table that holds the live keys plus one at most half full, published; the old one retired.
    Table* Grow(Table& old)
    {
        size_t bucketCount = old.bucketCount;
        while ((old.used + 1) * 2 > bucketCount)
            bucketCount *= 2;
        Table* table = CreateTable(bucketCount);
        for (size_t i = 0; i < old.bucketCount; ++i)
        {
            const Key key = old.Buckets()[i].key.load(std::memory_order_relaxed);
            if (key == Reserved::EmptyKey() || key == Reserved::DeletedKey())
                continue;
            Bucket* bucket = Probe(*table, key);
            bucket->value = old.Buckets()[i].value;
            bucket->key.store(key, std::memory_order_relaxed);
            ++table->used;
        }
        // The release store publishes the filled table to readers.
        m_Table.store(table, std::memory_order_release);
        Retire(&old);
        return table;
    }

    void Retire(Table* table)
    {
        DelayedDeletor* deletor = static_cast<DelayedDeletor*>(
            AllocateWithLabel(sizeof(DelayedDeletor), m_Label, alignof(DelayedDeletor), __FILE__, __LINE__));
        deletor->table = table;
        deletor->label = m_Label;
        if (RetireAtEndOfNextFrame(&DelayedDeletor::Run, deletor))
            return;
        FreeWithLabel(deletor, m_Label);
        m_Retired.push_back(table);
    }

    std::atomic<Table*> m_Table{nullptr};
    mutable Mutex m_WriteLock;
    MemLabelId m_Label;
    dynamic_array<Table*> m_Retired; // guarded by m_WriteLock
};
