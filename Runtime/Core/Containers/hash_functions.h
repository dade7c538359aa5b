#pragma once
// The hashes of the engine's hash tables (core::hash_set, core::hash_map), one per key kind:
//   32-bit and smaller integers (instance IDs and the like): Robert Jenkins' 32-bit integer mix;
//   pointers and 64-bit integers: the key times 0x5497FDB5, truncated to 32 bits;
//   core strings and other text: xxHash32 of the characters (no NUL) with the seed 0x8f37154b.
// Values never leave the process. Pure functions, callable from any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace core
{
constexpr uint32_t kStringHashSeed = 0x8f37154bu;

// The published six-step shift-add-xor mix.
constexpr uint32_t HashInteger32(uint32_t a) noexcept
{
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// Only the low 32 bits of the product survive, so keys that differ only above bit 31 collide;
// pointers and 64-bit IDs differ in their low bits in practice.
constexpr uint32_t HashInteger64(uint64_t key) noexcept
{
    return static_cast<uint32_t>(key * 0x5497FDB5ull);
}

// xxHash32 of length bytes with kStringHashSeed.
uint32_t HashBytes(const void* data, size_t length) noexcept;

// The hash functor of the engine's tables. Key types beyond these name their own functor.
template <class T> struct hash;

template <class T>
requires((std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) <= 4) struct hash<T>
{
    uint32_t operator()(T key) const noexcept { return HashInteger32(static_cast<uint32_t>(key)); }
};

template <class T>
requires((std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) == 8) struct hash<T>
{
    uint32_t operator()(T key) const noexcept { return HashInteger64(static_cast<uint64_t>(key)); }
};

template <class T> struct hash<T*>
{
    uint32_t operator()(const T* key) const noexcept { return HashInteger64(reinterpret_cast<uintptr_t>(key)); }
};

template <class TChar, class TStorage> struct hash<basic_string<TChar, TStorage>>
{
    uint32_t operator()(const basic_string<TChar, TStorage>& key) const noexcept
    {
        return HashBytes(key.data(), key.size() * sizeof(TChar));
    }
};

template <class TChar> struct hash<basic_string_ref<TChar>>
{
    uint32_t operator()(basic_string_ref<TChar> key) const noexcept
    {
        return HashBytes(key.data(), key.size() * sizeof(TChar));
    }
};

template <class TChar> struct hash<std::basic_string_view<TChar>>
{
    uint32_t operator()(std::basic_string_view<TChar> key) const noexcept
    {
        return HashBytes(key.data(), key.size() * sizeof(TChar));
    }
};
} // namespace core
