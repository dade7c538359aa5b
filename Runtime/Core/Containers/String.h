#pragma once
// Interim core string until the real one lands: same names, std::string underneath.
#include "Runtime/Allocator/MemLabelId.h"

#include <string>

namespace core
{
class string : public std::string
{
public:
    using std::string::string;
    string() = default;
    explicit string(MemLabelId label) : m_Label(label) {}
    string(const char* text, MemLabelId label) : std::string(text), m_Label(label) {}
    string(const char* text, size_t length, MemLabelId label) : std::string(text, length), m_Label(label) {}
    string(const std::string& s) : std::string(s) {}
    MemLabelId get_memory_label() const { return m_Label; }

private:
    MemLabelId m_Label{kMemStringId};
};
} // namespace core
