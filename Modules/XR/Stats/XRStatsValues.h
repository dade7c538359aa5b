#pragma once
// The per-frame table of XR statistics: one float per stat index, zero until set. Main thread (the
// frame-complete drain).
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

class XRStatsValues
{
public:
    XRStatsValues() = default;
    ~XRStatsValues();
    XRStatsValues(const XRStatsValues&) = delete;
    XRStatsValues& operator=(const XRStatsValues&) = delete;

    // New entries read 0; kept entries keep their values.
    void Resize(uint32_t count);
    uint32_t GetCount() const { return m_Count; }
    // An index past the table is ignored.
    void Set(uint32_t index, float value);
    // 0 past the table.
    float Get(uint32_t index) const { return index < m_Count ? m_Values[index] : 0.0f; }

private:
    uint32_t m_Count = 0;
    float* m_Values = nullptr; // 16-byte aligned, XR label
};
