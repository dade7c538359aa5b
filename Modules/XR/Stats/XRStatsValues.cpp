/*
 * Holds one float array that is reallocated to the exact count on each size change, with pointer
 * and count replaced together so that index checks match the storage.
 */
#include "Modules/XR/Stats/XRStatsValues.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <cstring>

namespace XRStatsValuesCpp
{
constexpr size_t kAlignment = 16;
} // namespace XRStatsValuesCpp

XRStatsValues::~XRStatsValues()
{
    if (m_Values != nullptr)
        QUARN_FREE(kMemVR, m_Values);
}

void XRStatsValues::Resize(uint32_t count)
{
    if (count == m_Count)
        return;
    float* values = nullptr;
    // Growing from 4 to 6 copies 4 floats and leaves two zeros; shrinking to 0 allocates nothing
    // and ends with a null pointer.
    if (count != 0)
    {
        values = static_cast<float*>(QUARN_MALLOC_ALIGNED(kMemVR, count * sizeof(float), XRStatsValuesCpp::kAlignment));
        std::memset(values, 0, count * sizeof(float));
        if (m_Values != nullptr)
            std::memcpy(values, m_Values, (count < m_Count ? count : m_Count) * sizeof(float));
    }
    if (m_Values != nullptr)
        QUARN_FREE(kMemVR, m_Values);
    m_Values = values;
    m_Count = count;
}

void XRStatsValues::Set(uint32_t index, float value)
{
    if (index < m_Count)
        m_Values[index] = value;
}
