#pragma once
// The floats the summing benchmarks read: Count values from 0 to 0.999 in a fixed scattered pattern,
// made on the first call and kept for the process (so a timed loop never makes them).
#include <cstddef>
#include <vector>

template <size_t Count> const std::vector<float>& SummedFloats()
{
    static const std::vector<float> s_Data = [] {
        std::vector<float> data(Count);
        for (size_t i = 0; i < Count; ++i)
            data[i] = static_cast<float>((i * 2654435761u) % 1000u) * 0.001f;
        return data;
    }();
    return s_Data;
}
