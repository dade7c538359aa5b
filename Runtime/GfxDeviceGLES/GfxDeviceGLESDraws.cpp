// The GLES device's draws: buffer draws record by record (vertex attributes bound once per call
// where GL draws at a base vertex, else again whenever the base vertex changes), indirect draws
// where the level has them, the procedural draws, and the statistics each record adds.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/GfxDeviceGLES/VertexDeclarationGLES.h"
#include "Runtime/Logging/LogAssert.h"

#include <GLES3/gl32.h>

#include <algorithm>

namespace GfxDeviceGLESDrawsCpp
{
// The downcast is unchecked and the pointer is used at once, so the declaration must be non-null;
// both draw paths return early on a null one before they get here.
const uint32_t* ChannelWords(const VertexDeclaration* declaration)
{
    // A channel record is four bytes: stream, offset, format, dimension, read as one word.
    static_assert(sizeof(ChannelInfo) == sizeof(uint32_t), "channel records are read as words");
    return reinterpret_cast<const uint32_t*>(static_cast<const VertexDeclarationGLES*>(declaration)->GetChannels());
}

// The buffer's stride stands for its index format. Without an index buffer the result is 0, which
// DrawStereoBuffers reads as "not given".
uint32_t IndexFormatOf(const GfxBuffer* indexBuffer)
{
    return indexBuffer != nullptr ? indexBuffer->GetDesc().stride : 0;
}

// GL never gives out buffer name 0, so 0 can stand both for a null buffer and for one without a
// data buffer. Callers test for it before they draw.
uint32_t DataBufferName(const GfxBuffer* buffer)
{
    const DataBufferGLES* data = buffer != nullptr ? static_cast<const BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    return data != nullptr ? data->GetName() : 0;
}

// Null is accepted, so the draw methods can pass an absent index buffer or an empty stream slot
// without checking.
void StampRendered(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer())
        data->RecordRender();
}

// Whether GL draws 1 for a count of 0 instances.
int32_t Instances(uint32_t count, bool doubled)
{
    // The count is raised to one before it is doubled: a count of 0 becomes 2 when doubled and 1
    // otherwise, and 3 becomes 6.
    const uint32_t one = std::max<uint32_t>(count, 1);
    return static_cast<int32_t>(doubled ? one * 2 : one);
}
} // namespace GfxDeviceGLESDrawsCpp

uint32_t GfxDeviceGLES::CurrentChannelMask() const
{
    return m_Program != nullptr ? m_Program->m_ChannelMask : 0;
}

// This only reports: a mismatch does not stop the draw. The flag keeps a mismatch that recurs on
// each record or frame from filling the log.
void GfxDeviceGLES::CheckGeometryTopology(GfxPrimitiveType topology)
{
    if (m_Program == nullptr || !m_Program->HasStage(GlslStageGLES::Geometry))
        return;
    if (m_Program->GetGeometryInputTopology() != static_cast<int32_t>(topology) && !m_ReportedTopologyMismatch)
    {
        m_ReportedTopologyMismatch = true;
        ErrorString("The given primitive topology does not match with the topology expected by the geometry shader");
    }
}

// The call's own topology is left unnamed because each range carries one. Attribute setup,
// BeforeDrawCall, the draw, the render stamps and AfterDrawCall run in that order.
void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType, GfxBuffer* const* vertexBuffers,
                                const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                                int32_t rangeCount, VertexDeclaration* declaration)
{
    using namespace GfxDeviceGLESDrawsCpp;
    // Without a usable program GL would draw with whichever program it last had.
    if (declaration == nullptr || m_Program == nullptr)
        return;
    // One attribute setup can serve several ranges, so it is given the largest vertex count among
    // them: ranges of 4, 100 and 24 vertices give 100.
    uint32_t maxVertices = 0;
    for (int32_t i = 0; i < rangeCount; ++i)
        maxVertices = std::max(maxVertices, ranges[i].vertexCount);
    const bool baseVertexDraws = m_Api.GetCaps().hasDrawBaseVertex;
    // Where GL takes a base vertex with the draw, the attributes are bound here once at base 0.
    // Otherwise DrawStereoBuffers binds them, as it knows each record's base.
    if (baseVertexDraws)
        m_State.SetupVertexAttributes(CurrentChannelMask(), ChannelWords(declaration), vertexBuffers, strides,
                                      static_cast<uint32_t>(streamCount), 0, maxVertices);
    // This applies the pending framebuffer changes, so it has to come before the completeness test
    // below, which would otherwise judge the previous target.
    BeforeDrawCall();
    // A target left incomplete when made gets nothing drawn into it.
    if (m_Framebuffers.GetCurrentState().IsActiveTargetComplete())
    {
        // The record borrows the caller's arrays and does not copy them, so it is valid only until
        // this method returns. DrawPending reads everything from it but the doubling flag, so one
        // recorded draw can be issued more than once.
        m_PendingDraw = PendingDrawGLES{indexBuffer, IndexFormatOf(indexBuffer), vertexBuffers, strides,
                                        streamCount, ranges, rangeCount, declaration, maxVertices};
        if (GetStereoRenderMode() == kStereoRenderModeOff)
            DrawPending(false);
        else
        {
            StereoSupportExt& stereo = GetStereoSupport();
            stereo.BeforeDraw();
            stereo.DrawBuffers();
            stereo.AfterDraw();
        }
        // Clearing the record drops the borrowed pointers and leaves a null declaration, which
        // turns a later DrawPending into a no-op.
        m_PendingDraw = PendingDrawGLES{};
    }
    // The stamps and AfterDrawCall lie outside the completeness test, so they also run when the
    // target was incomplete and nothing was drawn.
    StampRendered(indexBuffer);
    for (int32_t i = 0; i < streamCount; ++i)
        StampRendered(vertexBuffers[i]);
    AfterDrawCall();
}

void GfxDeviceGLES::DrawPending(bool doubleInstances)
{
    const PendingDrawGLES& draw = m_PendingDraw;
    if (draw.declaration == nullptr)
        return;
    DrawStereoBuffers(draw.indexBuffer, draw.indexFormat, draw.vertexBuffers, draw.strides, draw.streamCount,
                      draw.ranges, draw.rangeCount, draw.declaration, draw.maxVertices, doubleInstances);
}

// Ordinary draws come through here too, by way of DrawPending(false). BeforeDrawCall must already
// have run, as this method sends no program state itself.
void GfxDeviceGLES::DrawStereoBuffers(GfxBuffer* indexBuffer, uint32_t indexFormat, GfxBuffer* const* vertexBuffers,
                                      const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                                      int32_t rangeCount, VertexDeclaration* declaration, uint32_t maxVertices,
                                      bool doubleInstances)
{
    using namespace GfxDeviceGLESDrawsCpp;
    const bool baseVertexDraws = m_Api.GetCaps().hasDrawBaseVertex;
    const uint32_t format = indexFormat != 0 ? indexFormat : IndexFormatOf(indexBuffer);
    const uint32_t indexName = DataBufferName(indexBuffer);
    GfxDeviceStats& stats = GetStats();
    // The flag is needed beside the value: a first record with base vertex 0 would otherwise match
    // the initial 0 and draw with nothing bound. Bases 0, 0, 40, 0 bind three times, for the
    // first, third and fourth records.
    bool bound = false;
    uint32_t boundBaseVertex = 0;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        const int32_t instances = Instances(range.instanceCount, doubleInstances);
        int32_t baseVertex = static_cast<int32_t>(range.baseVertex);
        if (!baseVertexDraws)
        {
            if (!bound || boundBaseVertex != range.baseVertex)
            {
                m_State.SetupVertexAttributes(CurrentChannelMask(), ChannelWords(declaration), vertexBuffers, strides,
                                              static_cast<uint32_t>(streamCount), range.baseVertex, maxVertices);
                bound = true;
                boundBaseVertex = range.baseVertex;
            }
            // The attributes were already bound from this record's base vertex, so passing it on
            // as well would apply the offset twice.
            baseVertex = 0;
        }
        CheckGeometryTopology(range.topology);
        // This is the count that primitives are worked out from: vertices for a plain draw,
        // replaced by the index count for an indexed one.
        uint32_t elements = range.vertexCount;
        if (indexBuffer != nullptr)
        {
            // A released or never-filled index buffer has no GL storage: nothing is read from it.
            if (indexName == 0)
                continue;
            m_Api.BindElementArrayBuffer(indexName);
            m_Api.DrawElements(range.topology, range.firstIndexByte, static_cast<int32_t>(range.indexCount), baseVertex,
                               instances, format);
            elements = range.indexCount;
        }
        else
        {
            m_Api.DrawArrays(range.topology, static_cast<int32_t>(range.firstVertex),
                             static_cast<int32_t>(range.vertexCount), instances);
        }
        // Instances multiply the totals. A triangle list of 36 indices over 24 vertices, drawn
        // twice, adds 24 primitives and 48 vertices but one draw call. Records skipped above add
        // nothing.
        const uint32_t k = static_cast<uint32_t>(instances);
        const uint32_t primitives = GetPrimitiveCount(range.topology, elements) * k;
        ++stats.drawCalls;
        stats.triangles += primitives;
        stats.primitives += primitives;
        stats.vertices += range.vertexCount * k;
        if (i == 0)
            ++stats.batches;
    }
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                        GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                                        GfxBuffer* argumentsBuffer, uint32_t argumentsOffset,
                                        VertexDeclaration* declaration)
{
    using namespace GfxDeviceGLESDrawsCpp;
    // The early return comes before any state is touched, so a refused call leaves the barrier
    // mask and the attributes as they were.
    const uint32_t arguments = DataBufferName(argumentsBuffer);
    if (declaration == nullptr || arguments == 0 || !m_Api.GetCaps().hasIndirectDraw)
        return;
    // The mask must be set before BeforeDrawCall, which is where barriers are flushed, so that the
    // flush covers reading the arguments buffer. It goes back to the plain draw mask once the draw
    // is issued.
    m_State.GetBarriers().SetOperationMask(MemoryBarrierTrackerGLES::kIndirectDrawMask);
    m_State.SetupVertexAttributes(CurrentChannelMask(), ChannelWords(declaration), vertexBuffers, strides,
                                  static_cast<uint32_t>(streamCount), 0, 0);
    BeforeDrawCall();
    CheckGeometryTopology(topology);
    if (indexBuffer != nullptr)
    {
        m_Api.BindElementArrayBuffer(DataBufferName(indexBuffer));
        m_Api.DrawElementsIndirect(topology, arguments, argumentsOffset, IndexFormatOf(indexBuffer));
        StampRendered(indexBuffer);
    }
    else
    {
        m_Api.DrawArraysIndirect(topology, arguments, argumentsOffset);
    }
    m_State.GetBarriers().SetOperationMask(MemoryBarrierTrackerGLES::kDrawMask);
    for (int32_t i = 0; i < streamCount; ++i)
        StampRendered(vertexBuffers[i]);
    // The vertex and instance counts lie in the GL buffer and are not known here, so only the draw
    // call is counted. For the same reason the attribute setup above gets a vertex count of 0.
    ++GetStats().drawCalls;
    AfterDrawCall();
}

// No vertex buffers are involved, so no attributes are set up; the vertex count and the instance
// count, raised to at least one, are all the draw needs.
void GfxDeviceGLES::DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount,
                                               uint32_t instanceCount)
{
    BeforeDrawCall();
    m_Api.DrawArrays(topology, 0, vertexCount, GfxDeviceGLESDrawsCpp::Instances(instanceCount, false));
    AfterDrawCall();
}

void GfxDeviceGLES::DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                                          uint32_t instanceCount)
{
    using namespace GfxDeviceGLESDrawsCpp;
    // Returning before BeforeDrawCall leaves the pending state and dirty matrices for the next
    // real draw.
    if (indexBuffer == nullptr)
        return;
    BeforeDrawCall();
    m_Api.BindElementArrayBuffer(DataBufferName(indexBuffer));
    // The draw starts at byte 0 of the index buffer with base vertex 0, so the indices are used as
    // stored.
    m_Api.DrawElements(topology, 0, indexCount, 0, Instances(instanceCount, false), IndexFormatOf(indexBuffer));
    AfterDrawCall();
}
