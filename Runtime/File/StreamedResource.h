#pragma once
// The serialized form in which assets name a region of a file that is read on demand (streamed
// audio, video, texture data): the file path, the byte offset and the byte size. A value type.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct StreamedResource
{
    core::string m_Source{kMemFile};
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    // The serialized fields, in stored order; each transfer back end sees "m_Source" as a string
    // and the other two as UInt64.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
};

bool operator==(const StreamedResource& a, const StreamedResource& b);
inline bool operator!=(const StreamedResource& a, const StreamedResource& b)
{
    return !(a == b);
}
