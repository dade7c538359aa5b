#pragma once
// Interim dynamic_array until the real one lands: same names, std::vector underneath.
#include "Runtime/Allocator/MemLabelId.h"

#include <vector>

template <class T>
class dynamic_array : public std::vector<T>
{
public:
    using std::vector<T>::vector;
    dynamic_array() = default;
    explicit dynamic_array(MemLabelId label) : m_label(label) {}
    MemLabelId get_memory_label() const { return m_label; }

private:
    MemLabelId m_label{kMemDynamicArrayId};
};
