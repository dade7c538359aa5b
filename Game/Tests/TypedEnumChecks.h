#pragma once
// Compile-time checks that a game enumeration is typed: a bare number neither converts to it nor compares
// with it, and its stored number is the one the transfer writes.
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace GameTests
{
template <typename T>
concept ComparesWithNumber = requires(T mode)
{
    mode != 0;
};

// A typed enumeration stored as a 32-bit number.
template <typename T>
concept TypedEnum = std::is_enum_v<T> && std::same_as<std::underlying_type_t<T>, int32_t> &&
                    !std::is_convertible_v<int32_t, T> && !std::is_assignable_v<T&, int32_t> &&
                    !ComparesWithNumber<T>;
} // namespace GameTests
