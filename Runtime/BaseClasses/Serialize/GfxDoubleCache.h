#pragma once
// The engine's read-mostly concurrent hash map from a plain-data key to a value: the type-tree and
// serialization caches and the graphics devices' state, declaration and pipeline caches. Lookups
// are cheap and safe from any thread while entries are added under a lock; entries are never
// removed one by one. Threads: Find and Get from any thread; Init, Insert, Clear, ForEachAndClear and
// Cleanup from any thread under the writer side. Readers must not keep bucket pointers across frames
// (Find returns copies).
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/EndOfFrameRetirement.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// XXH32 of size bytes with the seed 0x8F37154B.
uint32_t ComputeGfxGenericHash(const void* data, size_t size);

// Hashes every byte of the key, which has no padding (its bytes are its fields). Keys are hashed and
// compared as bytes, so a key type has no byte outside its fields: padding holds whatever a copy left
// there (compilers keep no zeroes in it), and equal keys would hash apart. A type with padding is keyed
// by a copy of its field values (GfxDeviceStateCache's descriptions).
struct GfxGenericHash
{
    template <class Key> size_t operator()(const Key& key) const
    {
        static_assert(std::is_trivially_copyable_v<Key>, "keys are hashed as bytes");
        static_assert(std::has_unique_object_representations_v<Key>,
                      "a key with padding or floating-point fields hashes equal values apart: key by field values");
        return ComputeGfxGenericHash(&key, sizeof(Key));
    }
};

// Two keys are equal when all their bytes are (keys without padding, as for GfxGenericHash).
struct MemCmpEqualTo
{
    template <class Key> bool operator()(const Key& a, const Key& b) const
    {
        static_assert(std::has_unique_object_representations_v<Key>,
                      "a key with padding or floating-point fields compares equal values unequal: key by field values");
        return std::memcmp(&a, &b, sizeof(Key)) == 0;
    }
};

// The marker keys: every byte 0xFE (empty), every byte 0xFF (erased).
template <class Key> struct GfxDoubleCacheDefaultEmptyDeletedGenerator
{
    static Key EmptyKey()
    {
        Key key;
        std::memset(static_cast<void*>(&key), 0xFE, sizeof(key));
        return key;
    }
    static Key DeletedKey()
    {
        Key key;
        std::memset(static_cast<void*>(&key), 0xFF, sizeof(key));
        return key;
    }
};

// Two concurrency policies:
// - LocklessGet: readers take no lock and touch no shared counter; writers serialise on one
//   recursive mutex (a creator may use the same cache). A replaced table stays readable until the
//   end of the next frame (its DelayedDeletor runs through the end-of-frame retirement hook), or,
//   without an end-of-frame queue, until Cleanup.
// - ReadWriteLocked: readers share a reader-writer lock, writers hold it alone (not recursive); a
//   replaced table is freed at once, since no reader can be inside it.
namespace GfxDoubleCacheConcurrencyPolicy
{
// Lock-free readers, one recursive mutex for writers; replaced tables retire at the end of the
// next frame.
struct LocklessGet
{
    static constexpr bool kFreesReplacedTablesAtOnce = false;
    struct State
    {
        mutable Mutex mutex;
    };
    class ReadScope
    {
    public:
        explicit ReadScope(const State&) {}
    };
    class WriteScope
    {
    public:
        explicit WriteScope(const State& state) : m_Lock(state.mutex) {}

    private:
        Mutex::AutoLock m_Lock;
    };
};

// Readers share a reader-writer lock that prefers writers; replaced tables are freed at once.
struct ReadWriteLocked
{
    static constexpr bool kFreesReplacedTablesAtOnce = true;
    struct State
    {
        mutable ReadWriteLock lock;
    };
    class ReadScope
    {
    public:
        explicit ReadScope(const State& state) : m_Lock(state.lock) {}

    private:
        ReadWriteLock::AutoReadLock m_Lock;
    };
    class WriteScope
    {
    public:
        explicit WriteScope(const State& state) : m_Lock(state.lock) {}

    private:
        ReadWriteLock::AutoWriteLock m_Lock;
    };
};
} // namespace GfxDoubleCacheConcurrencyPolicy

template <class Key, class Value, class Hasher = GfxGenericHash, class Equal = MemCmpEqualTo,
          class Policy = GfxDoubleCacheConcurrencyPolicy::LocklessGet,
          class Reserved = GfxDoubleCacheDefaultEmptyDeletedGenerator<Key>>
// Open addressing over a power-of-two bucket array with quadratic probing (the n-th probe moves n
// buckets further), 32 buckets to start, at most half full. A bucket is published in steps, each a
// release store of its state word: the key bytes are written, then the state says reserved (the
// value is being made), then the value is written and the state says full. Readers acquire the
// state before they read the key or the value, so they never see a half-written key, and they take
// a value only from a full bucket. The key with every byte 0xFE marks empty buckets and the one with
// every byte 0xFF erased ones: neither can be stored (GfxGenericHash, MemCmpEqualTo by default);
// values are trivially copyable.
class GfxDoubleCache
{
    static_assert(std::is_trivially_copyable_v<Key>, "keys are copied and compared as bytes");
    static_assert(std::is_trivially_copyable_v<Value>, "readers copy values without a lock");

public:
    static constexpr size_t kInitialBucketCount = 32;
    // Releases what one stored value owns; null for values that own nothing. A cache whose values own
    // something (a pointer to an object it made, a counted reference) is given it: the cache runs it on
    // every value it lets go of (Clear, Cleanup, its destruction), so nothing it holds outlives it.
    using ReleaseFunction = void (*)(const Value& value);

    // createNow makes the first table at once (Init); release is run on every value the cache lets
    // go of.
    explicit GfxDoubleCache(MemLabelId label, bool createNow = false, ReleaseFunction release = nullptr)
        : m_Label(label), m_Release(release), m_Retired(label)
    {
        if (createNow)
            Init();
    }
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;
    // Releases and frees what Cleanup has not: process-wide caches call Cleanup at shutdown, while
    // the allocators still exist, and leave nothing for this; a process that never shuts the engine
    // down (a fuzzer, a tool) has its values released here.
    ~GfxDoubleCache() { Cleanup(); }

    void Init()
    {
        typename Policy::WriteScope lock(m_PolicyState);
        if (m_Table.load(std::memory_order_relaxed) == nullptr)
            m_Table.store(CreateTable(kInitialBucketCount), std::memory_order_release);
    }

    // The stored value, or notFound (also before Init, for a marker key, and while the key's value
    // is being made).
    // A marker key finds nothing: empty buckets end the probe and no stored key equals it.
    Value Find(const Key& key, const Value& notFound) const
    {
        typename Policy::ReadScope lock(m_PolicyState);
        const Table* table = m_Table.load(std::memory_order_acquire);
        Value value;
        return table != nullptr && FindFull(*table, key, value) ? value : notFound;
    }

    // The value stored for the key; when it is absent, creator(key) is called once, under the
    // writer side, and its result stored and returned. A creator's failure (a null value) is kept:
    // later calls return it without calling the creator again. A marker key gets Value{} and no call.
    template <class Creator> Value Get(const Key& key, Creator&& creator)
    {
        {
            typename Policy::ReadScope lock(m_PolicyState);
            const Table* table = m_Table.load(std::memory_order_acquire);
            Value value;
            if (table != nullptr && FindFull(*table, key, value))
                return value;
        }
        if (IsMarker(key))
            return Value{};
        typename Policy::WriteScope lock(m_PolicyState);
        Bucket* bucket = nullptr;
        if (ProbeForInsert(key, bucket))
            return ValueOf(*bucket);
        std::memcpy(static_cast<void*>(&bucket->key), &key, sizeof(Key));
        bucket->state.store(kReserved, std::memory_order_release);
        const Value value = creator(key);
        // A creator that used this cache may have replaced the table: the reserved key moved along.
        Table* table = m_Table.load(std::memory_order_relaxed);
        bucket = FindBucket(*table, key);
        bucket->value = value;
        bucket->state.store(kFull, std::memory_order_release);
        return value;
    }

    // Stores {key, value} unless the key is present; returns the value stored under the key (the
    // first insertion wins; the caller releases what it prepared for a losing value). A marker key
    // stores nothing and gets its value back.
    Value Insert(const Key& key, const Value& value)
    {
        if (IsMarker(key))
            return value;
        typename Policy::WriteScope lock(m_PolicyState);
        Bucket* bucket = nullptr;
        if (ProbeForInsert(key, bucket))
            return bucket->state.load(std::memory_order_relaxed) == kFull ? bucket->value : value;
        std::memcpy(static_cast<void*>(&bucket->key), &key, sizeof(Key));
        bucket->value = value;
        bucket->state.store(kFull, std::memory_order_release);
        return value;
    }

    // Releases every stored value, then starts over with an empty table (as ForEachAndClear).
    void Clear() { ForEachAndClear([this](const Value& value) { ReleaseValue(value); }); }

    // Calls function(value) on every stored value, then starts over with an empty table (the old
    // one is replaced as a grown one is). The values are the function's now: none is released.
    template <class Function> void ForEachAndClear(Function function)
    {
        typename Policy::WriteScope lock(m_PolicyState);
        Table* table = m_Table.load(std::memory_order_relaxed);
        if (table == nullptr)
            return;
        for (size_t i = 0; i < table->bucketCount; ++i)
        {
            if (table->Buckets()[i].state.load(std::memory_order_relaxed) == kFull)
                function(table->Buckets()[i].value);
        }
        m_Table.store(CreateTable(kInitialBucketCount), std::memory_order_release);
        Replace(table);
    }

    // Calls function(bucketIndex, key, value) for every stored entry in bucket order, under the
    // writer side (diagnostics and tests: where the probing put each key).
    template <class Function> void ForEachEntry(Function function) const
    {
        typename Policy::WriteScope lock(m_PolicyState);
        const Table* table = m_Table.load(std::memory_order_relaxed);
        if (table == nullptr)
            return;
        for (size_t i = 0; i < table->bucketCount; ++i)
        {
            const Bucket& bucket = table->Buckets()[i];
            if (bucket.state.load(std::memory_order_relaxed) == kFull)
                function(i, bucket.key, bucket.value);
        }
    }

    // Releases every stored value, then frees the table and the replaced tables this cache still
    // holds (they hold copies of the current table's entries, released once); Find gives notFound
    // afterwards.
    void Cleanup()
    {
        typename Policy::WriteScope lock(m_PolicyState);
        Table* table = m_Table.exchange(nullptr, std::memory_order_acq_rel);
        for (size_t i = 0; table != nullptr && i < table->bucketCount; ++i)
        {
            if (table->Buckets()[i].state.load(std::memory_order_relaxed) == kFull)
                ReleaseValue(table->Buckets()[i].value);
        }
        FreeTable(table, m_Label);
        for (Table* retired : m_Retired)
            FreeTable(retired, m_Label);
        m_Retired.clear_dealloc();
    }

    size_t GetBucketCount() const
    {
        typename Policy::ReadScope lock(m_PolicyState);
        const Table* table = m_Table.load(std::memory_order_acquire);
        return table != nullptr ? table->bucketCount : 0;
    }
    size_t GetCount() const
    {
        typename Policy::WriteScope lock(m_PolicyState);
        const Table* table = m_Table.load(std::memory_order_relaxed);
        return table != nullptr ? table->elementCount - table->erasedCount : 0;
    }
    // Tables replaced while no end-of-frame queue existed (freed by Cleanup).
    size_t GetHeldRetiredTableCount() const
    {
        typename Policy::WriteScope lock(m_PolicyState);
        return m_Retired.size();
    }

    // The sizing rule for one more entry in a table of bucketCount buckets holding elementCount
    // entries (erased ones included) of which erasedCount are erased: 0 when it fits, else the
    // bucket count of the replacement (the smallest power of two, at least 32 and at least the
    // current count, whose half exceeds the live entries plus one; a copy drops erased entries).
    static size_t GetGrownBucketCount(size_t elementCount, size_t erasedCount, size_t bucketCount)
    {
        if (elementCount + 1 <= bucketCount / 2)
            return 0;
        if (MinimumBucketCount(elementCount + 1) <= bucketCount)
            return 0;
        const size_t live = MinimumBucketCount(elementCount - erasedCount + 1);
        return live > bucketCount ? live : bucketCount;
    }

private:
    enum : uint32_t
    {
        kEmpty = 0,
        kReserved = 1, // key published, value being made
        kFull = 2,
    };
    struct Bucket
    {
        std::atomic<uint32_t> state;
        Key key;
        Value value;
    };
    // The header; the buckets follow it in the same block.
    struct alignas(64) Table
    {
        size_t bucketCount;
        size_t elementCount; // written under the writer side only
        size_t erasedCount;
        Bucket* Buckets() { return reinterpret_cast<Bucket*>(this + 1); }
        const Bucket* Buckets() const { return reinterpret_cast<const Bucket*>(this + 1); }
    };

    // An end-of-frame callback object: frees one replaced table, then itself, with the cache's label.
    struct DelayedDeletor
    {
        Table* table;
        MemLabelId label;
        static void Run(void* userData)
        {
            DelayedDeletor* self = static_cast<DelayedDeletor*>(userData);
            const MemLabelId label = self->label;
            FreeTable(self->table, label);
            self->table = nullptr;
            FreeWithLabel(self, label);
        }
    };

    static size_t MinimumBucketCount(size_t entries)
    {
        size_t count = kInitialBucketCount;
        while (count / 2 <= entries)
            count *= 2;
        return count;
    }

    void ReleaseValue(const Value& value) const
    {
        if (m_Release != nullptr)
            m_Release(value);
    }

    static bool IsMarker(const Key& key)
    {
        return Equal()(key, Reserved::EmptyKey()) || Equal()(key, Reserved::DeletedKey());
    }

    static Value ValueOf(const Bucket& bucket)
    {
        return bucket.state.load(std::memory_order_relaxed) == kFull ? bucket.value : Value{};
    }

    Table* CreateTable(size_t bucketCount) const
    {
        const size_t bytes = sizeof(Table) + bucketCount * sizeof(Bucket);
        Table* table =
            new (AllocateWithLabel(bytes, m_Label, alignof(Table), __FILE__, __LINE__)) Table{bucketCount, 0, 0};
        const Key empty = Reserved::EmptyKey();
        for (size_t i = 0; i < bucketCount; ++i)
        {
            Bucket* bucket = new (&table->Buckets()[i]) Bucket{};
            std::memcpy(static_cast<void*>(&bucket->key), &empty, sizeof(Key));
            bucket->state.store(kEmpty, std::memory_order_relaxed);
        }
        return table;
    }

    static void FreeTable(Table* table, MemLabelId label)
    {
        if (table != nullptr)
            FreeWithLabel(table, label);
    }

    // A lookup that takes the value of a full bucket only; no lock of its own.
    static bool FindFull(const Table& table, const Key& key, Value& value)
    {
        const size_t mask = table.bucketCount - 1;
        size_t index = Hasher()(key) & mask;
        for (size_t probe = 1; probe <= table.bucketCount; ++probe)
        {
            const Bucket& bucket = table.Buckets()[index];
            const uint32_t state = bucket.state.load(std::memory_order_acquire);
            if (state == kEmpty)
                return false;
            if (Equal()(bucket.key, key))
            {
                if (state != kFull)
                    return false;
                value = bucket.value;
                return true;
            }
            index = (index + probe) & mask;
        }
        return false;
    }

    // The bucket holding key, or the empty bucket that ends its probe path (writer side held).
    static Bucket* FindBucket(Table& table, const Key& key)
    {
        const size_t mask = table.bucketCount - 1;
        size_t index = Hasher()(key) & mask;
        for (size_t probe = 1;; ++probe)
        {
            Bucket& bucket = table.Buckets()[index];
            if (bucket.state.load(std::memory_order_relaxed) == kEmpty || Equal()(bucket.key, key))
                return &bucket;
            index = (index + probe) & mask;
        }
    }

    // True with the key's bucket when the key is present; else false with the free bucket it goes
    // into, counted, after growing the table when the sizing rule asks for it (writer side held).
    bool ProbeForInsert(const Key& key, Bucket*& bucket)
    {
        Table* table = m_Table.load(std::memory_order_relaxed);
        if (table == nullptr)
        {
            table = CreateTable(kInitialBucketCount);
            m_Table.store(table, std::memory_order_release);
        }
        bucket = FindBucket(*table, key);
        if (bucket->state.load(std::memory_order_relaxed) != kEmpty)
            return true;
        const size_t grown = GetGrownBucketCount(table->elementCount, table->erasedCount, table->bucketCount);
        if (grown != 0)
        {
            table = Grow(*table, grown);
            bucket = FindBucket(*table, key);
        }
        ++table->elementCount;
        return false;
    }

    // A copy with bucketCount buckets of every live entry (in the old table's bucket order),
    // published; the old one is replaced. Growth never rehashes in place: a bigger copy is filled and
    // published with one atomic store ("double": two tables exist while a replacement is in flight).
    Table* Grow(Table& old, size_t bucketCount)
    {
        Table* table = CreateTable(bucketCount);
        for (size_t i = 0; i < old.bucketCount; ++i)
        {
            const Bucket& from = old.Buckets()[i];
            const uint32_t state = from.state.load(std::memory_order_relaxed);
            if (state == kEmpty)
                continue;
            Bucket* to = FindBucket(*table, from.key);
            std::memcpy(static_cast<void*>(&to->key), &from.key, sizeof(Key));
            to->value = from.value;
            to->state.store(state, std::memory_order_relaxed);
            ++table->elementCount;
        }
        // The release store publishes the filled table to readers.
        m_Table.store(table, std::memory_order_release);
        Replace(&old);
        return table;
    }

    void Replace(Table* table)
    {
        if constexpr (Policy::kFreesReplacedTablesAtOnce)
        {
            FreeTable(table, m_Label);
            return;
        }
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
    typename Policy::State m_PolicyState;
    MemLabelId m_Label;
    ReleaseFunction m_Release;
    dynamic_array<Table*> m_Retired; // guarded by the writer side
};
