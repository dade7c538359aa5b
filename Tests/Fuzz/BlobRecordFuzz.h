#pragma once
// Shared by the fuzz targets that read a runtime constant of offset-pointer records: the check that
// an array the read records hold is no longer than the data could hold and can be walked to its end.
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace BlobRecordFuzz
{
// Each stored element takes at least one byte (a stored tree may declare elements that small).
template <class T> void CheckArray(const T* values, uint32_t count, size_t bytes)
{
    FUZZ_CHECK(count <= bytes);
    FUZZ_CHECK(count == 0 || values != nullptr);
    volatile uint8_t last = 0;
    for (uint32_t i = 0; i < count; ++i)
        last = reinterpret_cast<const volatile uint8_t*>(&values[i])[sizeof(T) - 1];
    (void)last;
}
} // namespace BlobRecordFuzz
