/*
 * Takes a snapshot of a mesh's buffers, draw ranges and vertex declarations, then builds single
 * sub-mesh draws from it without going back to the mesh. Create does all the work that needs the
 * mesh, including one declaration for each of the 16 missing-channel classes. SetupDrawBuffers
 * later only copies, picks and appends into the caller's record, which is what lets it be const
 * and shared between nodes. HasSameContent compares two snapshots by pointer and number, not by
 * what the buffers hold.
 */
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <algorithm>
#include <new>

namespace MeshRenderingDataCpp
{
// One requested mask per missing-channel class, so each class's declaration is made up front: a
// request's class is found from its mask alone, and jobs never ask the mesh for one.
uint32_t RepresentativeMask(uint32_t availableMask, uint32_t missingClass)
{
    // Walks the 32 subsets of the five channels on top of the mesh's own mask and stops at the
    // first that lands in the class. For example, extra = 5 (binary 00101) adds normal and colour.
    for (uint32_t extra = 0; extra < (1u << 5); ++extra)
    {
        // Normal, tangent, colour and UV0/UV1 are what the classes differ in.
        uint32_t mask = availableMask;
        const uint32_t bits[5] = {ChannelBit(VertexAttribute::Normal), ChannelBit(VertexAttribute::Tangent),
                                  ChannelBit(VertexAttribute::Color), ChannelBit(VertexAttribute::UV0),
                                  ChannelBit(VertexAttribute::UV1)};
        for (int b = 0; b < 5; ++b)
            if ((extra & (1u << b)) != 0)
                mask |= bits[b];
        if (GetMissingChannelClass(mask, availableMask) == missingClass)
            return mask;
    }
    // Reached when no subset gives this class; the mesh's own mask then stands in, so the table
    // entry is still requested.
    return availableMask;
}
} // namespace MeshRenderingDataCpp

DrawBuffersRange ToDrawBuffersRange(const SubMeshDrawRange& range)
{
    DrawBuffersRange out;
    out.topology = range.topology;
    out.firstIndexByte = range.firstByte;
    out.indexCount = range.indexCount;
    out.baseVertex = range.baseVertex;
    out.firstVertex = range.firstVertex;
    out.vertexCount = range.vertexCount;
    out.instanceCount = 1;
    return out;
}

MeshRenderingData* MeshRenderingData::Create(GfxDevice& device, Mesh& mesh, MemLabelId label)
{
    MeshVertexStreams streams;
    // Leaving here, before the allocation, means a failed call has nothing to free.
    if (!mesh.GetVertexBufferStreams(device, streams))
        return nullptr;
    void* memory = AllocateWithLabel(sizeof(MeshRenderingData), label, alignof(MeshRenderingData), __FILE__, __LINE__);
    MeshRenderingData* data = new (memory) MeshRenderingData(label);
    data->m_Streams = streams;
    data->m_ChannelMask = mesh.GetSharedMeshData().m_VertexData.GetChannelMask();
    data->m_VertexCount = static_cast<uint32_t>(mesh.GetVertexCount());
    // Both lists grow in step, so one sub-mesh index is valid in either.
    for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        data->m_Ranges.push_back(mesh.GetSubMeshDrawRange(i, false));
        data->m_TessellatedRanges.push_back(mesh.GetSubMeshDrawRange(i, true));
    }
    // The 16 entries cover every value of the four-bit index SetupDrawBuffers looks up with.
    for (uint32_t missingClass = 0; missingClass < 16; ++missingClass)
        data->m_Declarations[missingClass] = mesh.GetVertexFormatForChannels(
            device, MeshRenderingDataCpp::RepresentativeMask(data->m_ChannelMask, missingClass));
    return data;
}

namespace MeshRenderingDataCpp
{
bool SameRanges(const dynamic_array<SubMeshDrawRange>& a, const dynamic_array<SubMeshDrawRange>& b)
{
    // With both end iterators given, lists of different lengths compare unequal instead of reading
    // past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SubMeshDrawRange& x, const SubMeshDrawRange& y) {
        return x.topology == y.topology && x.firstByte == y.firstByte && x.indexCount == y.indexCount &&
               x.baseVertex == y.baseVertex && x.firstVertex == y.firstVertex && x.vertexCount == y.vertexCount;
    });
}

// Whole arrays are compared, including slots past streamCount, so a difference in an unused slot
// also counts as a different draw.
bool SameStreams(const MeshVertexStreams& a, const MeshVertexStreams& b)
{
    return a.indexBuffer == b.indexBuffer && a.streamCount == b.streamCount &&
           std::equal(std::begin(a.vertexBuffers), std::end(a.vertexBuffers), std::begin(b.vertexBuffers)) &&
           std::equal(std::begin(a.strides), std::end(a.strides), std::begin(b.strides));
}
} // namespace MeshRenderingDataCpp

bool MeshRenderingData::HasSameContent(const MeshRenderingData& other) const
{
    using namespace MeshRenderingDataCpp;
    return m_ChannelMask == other.m_ChannelMask && m_VertexCount == other.m_VertexCount &&
           SameStreams(m_Streams, other.m_Streams) && SameRanges(m_Ranges, other.m_Ranges) &&
           SameRanges(m_TessellatedRanges, other.m_TessellatedRanges) &&
           std::equal(std::begin(m_Declarations), std::end(m_Declarations), std::begin(other.m_Declarations));
}

bool MeshRenderingData::SetupDrawBuffers(GfxDevice& device, uint32_t vertexChannels, int32_t subMeshIndex,
                                         bool tessellationActive, const MeshRenderingData* second,
                                         MeshDrawBuffers& out) const
{
    // Must come before the clamp, whose upper bound would be -1 for an empty range list. The
    // output is untouched on this path.
    if (m_Ranges.empty() || m_VertexCount == 0 || m_Streams.streamCount == 0)
        return false;
    // With 3 sub-meshes, index 7 becomes 2 and index -1 becomes 0.
    const int32_t index = std::clamp(subMeshIndex, 0, GetSubMeshCount() - 1);
    const SubMeshDrawRange& range = tessellationActive ? m_TessellatedRanges[index] : m_Ranges[index];
    // A copy, so the streams appended below never reach the shared record.
    out.streams = m_Streams;
    uint32_t available = m_ChannelMask;
    if (second != nullptr)
    {
        available |= second->m_ChannelMask;
        // Appends after the mesh's own streams: 2 plus 3 fill slots 2 to 4 and leave a count of 5.
        // Streams that no longer fit are left out.
        for (int32_t i = 0; i < second->m_Streams.streamCount && out.streams.streamCount < MeshVertexStreams::kMaxStreams; ++i)
        {
            out.streams.vertexBuffers[out.streams.streamCount] = second->m_Streams.vertexBuffers[i];
            out.streams.strides[out.streams.streamCount] = second->m_Streams.strides[i];
            ++out.streams.streamCount;
        }
    }
    // Comes after the second record's streams, so that their channels count as available and the
    // default stream takes the slot behind them.
    AddDefaultStream(device, out.streams.vertexBuffers, out.streams.strides, out.streams.streamCount,
                     MeshVertexStreams::kMaxStreams, m_VertexCount, vertexChannels, available);
    out.range = ToDrawBuffersRange(range);
    out.declaration = m_Declarations[GetMissingChannelClass(vertexChannels, m_ChannelMask) & 15u];
    return true;
}
