#pragma once
// core::hash_set and the open-addressing table it shares with core::hash_map.
//
// Layout: m_buckets (capacity c, a power of two), m_mask = (c - 1) * kIndexUnit, m_count (live entries), m_freeSlots
// (empty buckets that may still be used before the table must grow) and m_label. A bucket is {hash tag, key[, value]}
// at natural alignment. Tags: 0xFFFFFFFF empty, 0xFFFFFFFE deleted, else the key's hash with its two low bits cleared.
// At most two thirds of the buckets are ever used, so a probe always ends at an empty bucket. An empty table points at
// one shared, never-written bucket array and allocates nothing until its first insertion (64 buckets). One thread at a
// time, or under the owner's lock.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/hash_functions.h"
#include "Runtime/Core/Containers/hash_table_iterator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace core
{
namespace hash_set_detail
{
inline constexpr uint32_t kTagMask = ~3u; // a tag never equals one of the two markers
inline constexpr uint32_t kFirstBucketCount = 64;
inline constexpr const char* kSourceFile = "Runtime/Core/Containers/hash_set.h";
inline constexpr int kAllocationLine = 708;

// The bucket array of every empty table: one empty bucket (only its tag is ever read).
alignas(64) inline constexpr uint32_t kSharedEmptyBuckets[16] = {
    kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag,
    kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag, kEmptyTag};

constexpr uint32_t FreeSlotsFor(uint32_t capacity)
{
    return static_cast<uint32_t>(uint64_t(capacity) * 2 / 3);
}
} // namespace hash_set_detail

// Bucket of a hash_set: iterators yield the key, read-only.
template <class Key> struct hash_set_bucket
{
    using key_type = Key;
    using value_type = const Key;
    using reference = const Key&;
    using const_reference = const Key&;

    uint32_t tag; // the key's hash with its two low bits cleared, or a marker
    Key key;

    static const Key& KeyOf(const hash_set_bucket& b) noexcept { return b.key; }
    static const Key& Deref(const hash_set_bucket& b) noexcept { return b.key; }
    template <class K> static void Construct(hash_set_bucket* b, K&& key) { new (&b->key) Key(std::forward<K>(key)); }
    static void CopyConstruct(hash_set_bucket* to, const hash_set_bucket& from) { new (&to->key) Key(from.key); }
    static void Relocate(hash_set_bucket* to, hash_set_bucket* from)
    {
        new (&to->key) Key(std::move(from->key));
        from->key.~Key();
    }
    static void Destroy(hash_set_bucket* b) noexcept { b->key.~Key(); }
};

// The table: find, insert, erase, resize and iteration over buckets. hash_set and hash_map add
// their insertion front ends. Hash returns the key's 32-bit hash; Equal compares keys.
template <class Bucket, class Hash, class Equal> class hash_table_base
{
public:
    using key_type = typename Bucket::key_type;
    using size_type = size_t;
    using hasher = Hash;
    using key_equal = Equal;
    using iterator = hash_table_iterator<Bucket, false>;
    using const_iterator = hash_table_iterator<Bucket, true>;

    // Bucket index unit: the stored mask is (c - 1) * kIndexUnit and a hash starts at bucket
    // (hash & mask) / kIndexUnit. Never below 4, so clearing the tag's two low bits keeps the bucket.
    static constexpr uint32_t kIndexUnit = sizeof(Bucket) % 16 == 0 ? 16 : 8;
    static constexpr uint32_t kMaxCapacity = 0x80000000u / kIndexUnit;

    hash_table_base() noexcept : hash_table_base(kMemHashMap) {}
    explicit hash_table_base(MemLabelId label) noexcept
        : m_buckets(SharedEmpty()), m_mask(0), m_count(0), m_freeSlots(0), m_label(label)
    {
    }
    // Allocates the requested bucket count (rounded up to a power of two) at once.
    hash_table_base(size_type bucketCount, MemLabelId label) : hash_table_base(label) { resize(bucketCount); }
    hash_table_base(const hash_table_base& other) : hash_table_base(other.m_label) { CopyEntriesFrom(other); }
    hash_table_base(const hash_table_base& other, MemLabelId label) : hash_table_base(label) { CopyEntriesFrom(other); }
    // Takes the buckets and their label; other is left empty.
    hash_table_base(hash_table_base&& other) noexcept : hash_table_base(other.m_label) { swap(other); }
    ~hash_table_base() { clear_dealloc(); }

    // This table keeps its own label.
    hash_table_base& operator=(const hash_table_base& other)
    {
        if (this != &other)
        {
            hash_table_base copy(other, m_label);
            swap(copy);
        }
        return *this;
    }
    // Takes other's buckets only when both carry the same label (a block is freed under the label
    // it was allocated with); otherwise copies.
    hash_table_base& operator=(hash_table_base&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (m_label == other.m_label)
        {
            clear_dealloc();
            swap(other);
        }
        else
            *this = static_cast<const hash_table_base&>(other);
        return *this;
    }

    iterator begin() noexcept { return iterator(m_buckets, End()).SkipFree(); }
    iterator end() noexcept { return iterator(End(), End()); }
    const_iterator begin() const noexcept { return const_iterator(m_buckets, End()).SkipFree(); }
    const_iterator end() const noexcept { return const_iterator(End(), End()); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    size_type size() const noexcept { return m_count; }
    bool empty() const noexcept { return m_count == 0; }
    // Number of buckets (1 for the shared empty array).
    size_type bucket_count() const noexcept { return Capacity(); }
    size_type capacity() const noexcept { return Capacity(); }
    MemLabelId get_memory_label() const noexcept { return m_label; }

    iterator find(const key_type& key)
    {
        Bucket* b = FindBucket(key, TagOf(key));
        return b != nullptr ? iterator(b, End()) : end();
    }
    const_iterator find(const key_type& key) const
    {
        const Bucket* b = FindBucket(key, TagOf(key));
        return b != nullptr ? const_iterator(b, End()) : end();
    }
    size_type count(const key_type& key) const { return FindBucket(key, TagOf(key)) != nullptr ? 1 : 0; }
    bool contains(const key_type& key) const { return FindBucket(key, TagOf(key)) != nullptr; }

    size_type erase(const key_type& key)
    {
        Bucket* b = FindBucket(key, TagOf(key));
        if (b == nullptr)
            return 0;
        EraseBucket(b);
        return 1;
    }
    // Returns the next entry.
    iterator erase(const_iterator it)
    {
        Bucket* b = const_cast<Bucket*>(it.bucket());
        EraseBucket(b);
        return iterator(b, End()).SkipFree();
    }

    // Destroys every entry; the buckets are kept.
    void clear() noexcept
    {
        DestroyEntries();
        if (IsSharedEmpty())
            return;
        const uint32_t capacity = Capacity();
        for (uint32_t i = 0; i < capacity; ++i)
            m_buckets[i].tag = hash_set_detail::kEmptyTag;
        m_count = 0;
        m_freeSlots = hash_set_detail::FreeSlotsFor(capacity);
    }
    // Destroys every entry and returns to the shared empty array.
    void clear_dealloc() noexcept
    {
        DestroyEntries();
        if (!IsSharedEmpty())
            FreeWithLabel(m_buckets, m_label);
        m_buckets = SharedEmpty();
        m_mask = 0;
        m_count = 0;
        m_freeSlots = 0;
    }

    // Room for count entries in all without growing on the way (one rehash now at most, none when
    // there is room already); never shrinks.
    void reserve(size_type count)
    {
        if (count <= m_count + m_freeSlots)
            return;
        uint32_t capacity = std::max<uint32_t>(Capacity(), 64);
        while (hash_set_detail::FreeSlotsFor(capacity) < count && capacity < kMaxCapacity)
            capacity *= 2;
        Rehash(capacity);
    }
    // Rehashes into bucketCount buckets, rounded up to a power of two and raised until two thirds
    // of them hold the live entries. 0 on an empty table returns to the shared empty array.
    void resize(size_type bucketCount)
    {
        if (bucketCount == 0 && m_count == 0)
        {
            clear_dealloc();
            return;
        }
        uint32_t capacity = 1;
        while (capacity < bucketCount && capacity < kMaxCapacity)
            capacity *= 2;
        while (hash_set_detail::FreeSlotsFor(capacity) < m_count && capacity < kMaxCapacity)
            capacity *= 2;
        Rehash(capacity);
    }

    void swap(hash_table_base& other) noexcept
    {
        std::swap(m_buckets, other.m_buckets);
        std::swap(m_mask, other.m_mask);
        std::swap(m_count, other.m_count);
        std::swap(m_freeSlots, other.m_freeSlots);
        std::swap(m_label, other.m_label);
    }
    friend void swap(hash_table_base& a, hash_table_base& b) noexcept { a.swap(b); }

protected:
    // The key's bucket, or null: a look-up with no end position to build and compare.
    Bucket* FindEntry(const key_type& key) const { return FindBucket(key, TagOf(key)); }

    // Inserts key with a value built from args when the key is absent.
    template <class K, class... Args> std::pair<iterator, bool> InsertUnique(K&& key, Args&&... args)
    {
        const uint32_t tag = TagOf(key);
        if (Bucket* found = FindBucket(key, tag))
            return {iterator(found, End()), false};
        if (m_freeSlots == 0)
            return InsertGrowing(tag, std::forward<K>(key), std::forward<Args>(args)...);
        Bucket* b = ProbeFree(tag);
        Bucket::Construct(b, std::forward<K>(key), std::forward<Args>(args)...);
        Occupy(b, tag);
        return {iterator(b, End()), true};
    }

private:
    static Bucket* SharedEmpty() noexcept
    {
        return const_cast<Bucket*>(reinterpret_cast<const Bucket*>(hash_set_detail::kSharedEmptyBuckets));
    }
    bool IsSharedEmpty() const noexcept { return m_buckets == SharedEmpty(); }
    uint32_t Capacity() const noexcept { return m_mask / kIndexUnit + 1; }
    Bucket* End() const noexcept { return m_buckets + Capacity(); }
    uint32_t TagOf(const key_type& key) const
    {
        return static_cast<uint32_t>(m_hasher(key)) & hash_set_detail::kTagMask;
    }

    // The bucket of a probe index (always a multiple of kIndexUnit). When a bucket is one unit
    // long the index is its byte offset, which spares the look-up a shift pair.
    Bucket* BucketAt(uint32_t index) const noexcept
    {
        if constexpr (sizeof(Bucket) == kIndexUnit)
            return reinterpret_cast<Bucket*>(reinterpret_cast<char*>(m_buckets) + index);
        else
            return m_buckets + index / kIndexUnit;
    }

    // Starts at (tag & mask) / unit and adds 1, 2, 3... buckets (triangular steps), which visits
    // every bucket of a power-of-two table.
    Bucket* FindBucket(const key_type& key, uint32_t tag) const
    {
        uint32_t index = tag & m_mask;
        for (uint32_t step = kIndexUnit;; step += kIndexUnit)
        {
            Bucket* b = BucketAt(index);
            if (b->tag == tag && m_equal(Bucket::KeyOf(*b), key))
                return b;
            if (b->tag == hash_set_detail::kEmptyTag)
                return nullptr;
            index = (index + step) & m_mask;
        }
    }
    // First empty or deleted bucket on the probe path of tag.
    Bucket* ProbeFree(uint32_t tag) const noexcept
    {
        uint32_t index = tag & m_mask;
        for (uint32_t step = kIndexUnit;; step += kIndexUnit)
        {
            Bucket* b = BucketAt(index);
            if (b->tag >= hash_set_detail::kDeletedTag)
                return b;
            index = (index + step) & m_mask;
        }
    }
    void Occupy(Bucket* b, uint32_t tag) noexcept
    {
        if (b->tag == hash_set_detail::kEmptyTag)
            --m_freeSlots; // a deleted bucket was already counted as used
        b->tag = tag;
        ++m_count;
    }
    void EraseBucket(Bucket* b) noexcept
    {
        Bucket::Destroy(b);
        b->tag = hash_set_detail::kDeletedTag;
        --m_count;
    }

    // Growing frees the array the key and the value's arguments may point into: the entry is
    // built first, outside the table, and moved in afterwards.
    template <class K, class... Args> std::pair<iterator, bool> InsertGrowing(uint32_t tag, K&& key, Args&&... args)
    {
        alignas(Bucket) unsigned char staging[sizeof(Bucket)];
        Bucket* staged = reinterpret_cast<Bucket*>(staging);
        Bucket::Construct(staged, std::forward<K>(key), std::forward<Args>(args)...);
        Grow();
        Bucket* b = ProbeFree(tag);
        Bucket::Relocate(b, staged);
        Occupy(b, tag);
        return {iterator(b, End()), true};
    }
    void Grow()
    {
        if (IsSharedEmpty())
        {
            Rehash(hash_set_detail::kFirstBucketCount);
            return;
        }
        const uint32_t capacity = Capacity();
        // Mostly deleted buckets: rehashing at the same size frees them without growing.
        if (uint64_t(m_count) * 2 < hash_set_detail::FreeSlotsFor(capacity))
            Rehash(capacity);
        else
            Rehash(capacity < kMaxCapacity ? capacity * 2 : capacity);
    }
    // Moves every live entry into a new array of capacity buckets by its stored tag; hashes are
    // not recomputed.
    void Rehash(uint32_t capacity)
    {
        const size_t alignment = alignof(Bucket) > 8 ? alignof(Bucket) : 8;
        Bucket* fresh =
            static_cast<Bucket*>(AllocateWithLabel(size_t(capacity) * sizeof(Bucket), m_label, alignment,
                                                   hash_set_detail::kSourceFile, hash_set_detail::kAllocationLine));
        if (fresh == nullptr)
            std::abort(); // already reported as fatal by the manager; never index a missing array
        for (uint32_t i = 0; i < capacity; ++i)
            fresh[i].tag = hash_set_detail::kEmptyTag;
        const uint32_t mask = (capacity - 1) * kIndexUnit;
        for (Bucket* b = m_buckets; m_count != 0 && b != End(); ++b)
        {
            if (b->tag >= hash_set_detail::kDeletedTag)
                continue;
            uint32_t index = b->tag & mask;
            for (uint32_t step = kIndexUnit; fresh[index / kIndexUnit].tag != hash_set_detail::kEmptyTag;
                 step += kIndexUnit)
                index = (index + step) & mask;
            Bucket* to = fresh + index / kIndexUnit;
            Bucket::Relocate(to, b);
            to->tag = b->tag;
        }
        if (!IsSharedEmpty())
            FreeWithLabel(m_buckets, m_label);
        m_buckets = fresh;
        m_mask = mask;
        m_freeSlots = hash_set_detail::FreeSlotsFor(capacity) - m_count;
    }
    void CopyEntriesFrom(const hash_table_base& other)
    {
        if (other.m_count == 0)
            return;
        Rehash(other.Capacity());
        for (const Bucket* b = other.m_buckets; b != other.End(); ++b)
        {
            if (b->tag >= hash_set_detail::kDeletedTag)
                continue;
            Bucket* to = ProbeFree(b->tag);
            Bucket::CopyConstruct(to, *b);
            Occupy(to, b->tag);
        }
    }
    void DestroyEntries() noexcept
    {
        if (m_count == 0)
            return;
        for (Bucket* b = m_buckets; b != End(); ++b)
        {
            if (b->tag < hash_set_detail::kDeletedTag)
                Bucket::Destroy(b);
        }
        m_count = 0;
    }

    Bucket* m_buckets;
    uint32_t m_mask;
    uint32_t m_count;
    uint32_t m_freeSlots;
    MemLabelId m_label;
    [[no_unique_address]] Hash m_hasher;
    [[no_unique_address]] Equal m_equal;
};

// Set of unique keys. Default label HashMap; iteration is in bucket order.
template <class Key, class Hash = core::hash<Key>, class Equal = std::equal_to<Key>>
class hash_set : public hash_table_base<hash_set_bucket<Key>, Hash, Equal>
{
    using Base = hash_table_base<hash_set_bucket<Key>, Hash, Equal>;

public:
    using value_type = Key;
    using Base::Base;
    using typename Base::iterator;

    hash_set(std::initializer_list<Key> keys, MemLabelId label = kMemHashMap) : Base(label)
    {
        for (const Key& key : keys)
            insert(key);
    }

    std::pair<iterator, bool> insert(const Key& key) { return this->InsertUnique(key); }
    std::pair<iterator, bool> insert(Key&& key) { return this->InsertUnique(std::move(key)); }
    template <class... Args> std::pair<iterator, bool> emplace(Args&&... args)
    {
        return insert(Key(std::forward<Args>(args)...));
    }
};
} // namespace core
