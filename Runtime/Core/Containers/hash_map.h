#pragma once
// core::hash_map: the open-addressing table of hash_set.h with the value stored in the bucket
// beside the key ({hash tag, key, value} at natural alignment, no pair padding). Iterators yield
// the bucket, whose `first` (the key, read-only) and `second` (the value) read like a std pair and
// bind with `auto& [key, value]`. Values of new entries are zero-initialised. One thread at a
// time, or under the owner's lock.
#include "Runtime/Core/Containers/hash_set.h"

#include <cstddef>
#include <functional>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace core
{
template <class Key, class T> struct hash_map_bucket
{
    using key_type = Key;
    using mapped_type = T;
    using reference = hash_map_bucket&;
    using const_reference = const hash_map_bucket&;

    uint32_t tag; // the key's hash with its two low bits cleared, or a marker
    const Key first;
    T second;

    template <size_t I> decltype(auto) get() noexcept
    {
        if constexpr (I == 0)
            return static_cast<const Key&>(first);
        else
            return static_cast<T&>(second);
    }
    template <size_t I> decltype(auto) get() const noexcept
    {
        if constexpr (I == 0)
            return static_cast<const Key&>(first);
        else
            return static_cast<const T&>(second);
    }

    static const Key& KeyOf(const hash_map_bucket& b) noexcept { return b.first; }
    static hash_map_bucket& Deref(hash_map_bucket& b) noexcept { return b; }
    static const hash_map_bucket& Deref(const hash_map_bucket& b) noexcept { return b; }
    // No value arguments: the value is value-initialised (zero for numbers, pointers and PODs).
    template <class K, class... Args> static void Construct(hash_map_bucket* b, K&& key, Args&&... args)
    {
        new (MutableKey(b)) Key(std::forward<K>(key));
        new (&b->second) T(std::forward<Args>(args)...);
    }
    static void CopyConstruct(hash_map_bucket* to, const hash_map_bucket& from)
    {
        new (MutableKey(to)) Key(from.first);
        new (&to->second) T(from.second);
    }
    static void Relocate(hash_map_bucket* to, hash_map_bucket* from)
    {
        new (MutableKey(to)) Key(std::move(*MutableKey(from)));
        new (&to->second) T(std::move(from->second));
        Destroy(from);
    }
    static void Destroy(hash_map_bucket* b) noexcept
    {
        b->first.~Key();
        b->second.~T();
    }

private:
    // The key is read-only to users; only the table builds, moves and destroys it.
    static Key* MutableKey(hash_map_bucket* b) noexcept { return const_cast<Key*>(&b->first); }
};

// Map of unique keys to values. Default label HashMap; iteration is in bucket order.
template <class Key, class T, class Hash = core::hash<Key>, class Equal = std::equal_to<Key>>
class hash_map : public hash_table_base<hash_map_bucket<Key, T>, Hash, Equal>
{
    using Base = hash_table_base<hash_map_bucket<Key, T>, Hash, Equal>;

public:
    using mapped_type = T;
    using value_type = hash_map_bucket<Key, T>;
    using Base::Base;
    using typename Base::iterator;

    // The key's value, or null when the key is absent: find without an iterator to compare.
    T* find_value(const Key& key) { return Found(this->FindEntry(key)); }
    const T* find_value(const Key& key) const { return Found(this->FindEntry(key)); }

    // Inserts the key with a zero-initialised value when absent.
    T& operator[](const Key& key) { return this->InsertUnique(key).first->second; }
    T& operator[](Key&& key) { return this->InsertUnique(std::move(key)).first->second; }

    // An existing entry keeps its value (the bool is false).
    std::pair<iterator, bool> insert(const Key& key, const T& value) { return this->InsertUnique(key, value); }
    std::pair<iterator, bool> insert(Key&& key, T&& value)
    {
        return this->InsertUnique(std::move(key), std::move(value));
    }
    std::pair<iterator, bool> insert(const std::pair<Key, T>& entry)
    {
        return this->InsertUnique(entry.first, entry.second);
    }
    std::pair<iterator, bool> insert(std::pair<Key, T>&& entry)
    {
        return this->InsertUnique(std::move(entry.first), std::move(entry.second));
    }
    // Builds the value from args only when the key is absent.
    template <class... Args> std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args)
    {
        return this->InsertUnique(key, std::forward<Args>(args)...);
    }
    template <class... Args> std::pair<iterator, bool> try_emplace(Key&& key, Args&&... args)
    {
        return this->InsertUnique(std::move(key), std::forward<Args>(args)...);
    }
    template <class K, class V> std::pair<iterator, bool> emplace(K&& key, V&& value)
    {
        return try_emplace(Key(std::forward<K>(key)), std::forward<V>(value));
    }

private:
    static T* Found(value_type* bucket) noexcept { return bucket != nullptr ? &bucket->second : nullptr; }
};
} // namespace core

// Structured bindings over map entries: auto& [key, value] = *it.
template <class Key, class T> struct std::tuple_size<core::hash_map_bucket<Key, T>> : std::integral_constant<size_t, 2>
{
};
template <class Key, class T> struct std::tuple_element<0, core::hash_map_bucket<Key, T>>
{
    using type = const Key;
};
template <class Key, class T> struct std::tuple_element<1, core::hash_map_bucket<Key, T>>
{
    using type = T;
};
