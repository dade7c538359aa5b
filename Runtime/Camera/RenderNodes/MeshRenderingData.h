#pragma once
// What a mesh-based render node draws from: the mesh's device buffers (index buffer and vertex
// streams), the draw range of every sub-mesh and the mesh's vertex layout, taken on the main thread
// when the node is prepared. Reference counted (atomic): renderers of one mesh and nodes of several
// queues may share one, and the node clean-up that takes the count to 0 frees it with its memory
// label, on whatever thread the render queue runs.
//
// Threads: made on the main thread; SetupDrawBuffers and the count on any thread.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class VertexDeclaration;

// The buffers, range and layout of one sub-mesh draw.
struct MeshDrawBuffers
{
    MeshVertexStreams streams;
    DrawBuffersRange range;
    VertexDeclaration* declaration = nullptr;
};

// One instance of the sub-mesh's range, as the device draws it.
DrawBuffersRange ToDrawBuffersRange(const SubMeshDrawRange& range);

class MeshRenderingData final : public ThreadSharedObject<MeshRenderingData>
{
public:
    explicit MeshRenderingData(MemLabelId label) : ThreadSharedObject<MeshRenderingData>(label) {}

    // The mesh's current buffers (uploaded first when dirty); null when the device has none for it.
    // Main thread.
    static MeshRenderingData* Create(GfxDevice& device, Mesh& mesh, MemLabelId label);

    // The buffers of the sub-mesh (clamped to the last) for a draw reading vertexChannels: the
    // mesh's streams, then the second record's (additional streams, within the 8-stream limit), then
    // the device's default stream for channels neither has. False when the mesh has no sub-meshes or
    // no vertex data.
    bool SetupDrawBuffers(GfxDevice& device, uint32_t vertexChannels, int32_t subMeshIndex, bool tessellationActive,
                          const MeshRenderingData* second, MeshDrawBuffers& out) const;

    // Draws read the buffer in place of the stream's own (a skinned renderer's deformed vertices, same
    // stride); an index past the streams changes nothing.
    void SetStreamBuffer(int32_t stream, GfxBuffer* buffer)
    {
        if (stream >= 0 && stream < m_Streams.streamCount)
            m_Streams.vertexBuffers[stream] = buffer;
    }
    // The same buffers, ranges, layout and declarations: a draw from either is the same draw.
    bool HasSameContent(const MeshRenderingData& other) const;
    int32_t GetSubMeshCount() const { return static_cast<int32_t>(m_Ranges.size()); }
    const MeshVertexStreams& GetStreams() const { return m_Streams; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }

private:
    MeshVertexStreams m_Streams;
    // Plain and tessellated ranges of each sub-mesh.
    dynamic_array<SubMeshDrawRange> m_Ranges{kMemRenderer};
    dynamic_array<SubMeshDrawRange> m_TessellatedRanges{kMemRenderer};
    // Declarations per missing-channel class, made on the main thread (the device owns them).
    VertexDeclaration* m_Declarations[16] = {};
    uint32_t m_ChannelMask = 0;
    uint32_t m_VertexCount = 0;
};
