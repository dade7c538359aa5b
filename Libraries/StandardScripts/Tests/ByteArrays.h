/*
 * Converts between C++ bytes and script byte arrays by copying in both directions, and makes
 * random bytes that are the same for the same seed.
 */
#pragma once
// Byte arrays for the library's tests: script arrays made from C++ bytes and back, and reproducible
// random bytes.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

namespace StandardScriptsTests
{
using ByteVector = std::vector<uint8_t>;

inline ScriptRuntime::Ref<System::Array<uint8_t>> ByteArray(const uint8_t* bytes, size_t count)
{
    // Script arrays have 32-bit lengths, so the count has to fit into int32_t.
    ScriptRuntime::Ref<System::Array<uint8_t>> array = System::Array<uint8_t>::New(static_cast<int32_t>(count));
    // An empty vector or view may have a null data pointer, which memcpy must not be given even
    // for zero bytes.
    if (count > 0)
        std::memcpy(array->Data(), bytes, count);
    return array;
}

inline ScriptRuntime::Ref<System::Array<uint8_t>> ByteArray(const ByteVector& bytes)
{
    return ByteArray(bytes.data(), bytes.size());
}

inline ScriptRuntime::Ref<System::Array<uint8_t>> ByteArray(std::string_view bytes)
{
    return ByteArray(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

inline ByteVector ByteVectorOf(const ScriptRuntime::Ref<System::Array<uint8_t>>& array)
{
    // Reads through the reference, so the array must not be null; an empty one gives an empty
    // vector.
    return ByteVector(array->Data(), array->Data() + array->Length());
}

inline ByteVector RandomBytes(size_t count, uint32_t seed)
{
    // The standard fixes this generator's output for a given seed, so a failing test can be
    // repeated with the same bytes.
    std::mt19937 random(seed);
    ByteVector bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}
} // namespace StandardScriptsTests
