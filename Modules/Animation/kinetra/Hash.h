#pragma once
// The identifiers of the animation runtime: a name's hash is the CRC-32 of its UTF-8 bytes (the
// empty name gives 0), and a transform's path hash is the CRC-32 of the names from below the
// hierarchy's root down to it joined by "/" (the root itself gives 0). Any thread.
#include "Runtime/Utilities/CRC32.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kinetra
{
inline uint32_t NameHash(const char* utf8, size_t length)
{
    return ComputeCRC32(utf8, length);
}

// A null text gives 0, as the empty one does.
inline uint32_t NameHash(const char* utf8)
{
    return utf8 == nullptr ? 0 : NameHash(utf8, std::strlen(utf8));
}

// The script side's signed form of a name's hash: parameter, state, tag and layer names.
inline int32_t SignedNameHash(const char* utf8)
{
    return static_cast<int32_t>(NameHash(utf8));
}

// A path hash built while descending from the root: Descend once per level below the root, then
// Get. The running register is the CRC's; "/" comes before every name but the first.
class PathHash
{
public:
    void Descend(const char* name, size_t length)
    {
        if (m_Register != CRC32Begin())
            m_Register = CRC32Update(m_Register, "/", 1);
        m_Register = CRC32Update(m_Register, name, length);
    }
    void Descend(const char* name) { Descend(name, std::strlen(name)); }
    uint32_t Get() const { return CRC32End(m_Register); }

private:
    uint32_t m_Register = CRC32Begin();
};
} // namespace kinetra
