// The mesh's device side: lazy upload of dirty vertex and index data into its buffers (quads and
// strips turned into triangle lists for the device), the draw-time stream set, vertex declarations,
// the script-visible upload that may drop the CPU copy, and the streamed vertex bytes: read here, or
// uploaded through the upload manager into buffers made here and taken once the upload finished.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/TriangleStrip.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace MeshUploadCpp
{
// Lines, points and plain triangle lists go to the device as stored; quads or strips in a single
// submesh are enough to convert. Without index bytes there is nothing to convert, whatever the
// topologies say.
bool NeedsTriangulation(const SharedMeshData& data)
{
    if (data.m_IndexBuffer.empty())
        return false;
    for (const SubMesh& subMesh : data.m_SubMeshes)
        if (subMesh.topology == MeshTopology::Quads || subMesh.topology == MeshTopology::TriangleStrip)
            return true;
    return false;
}

// The size is narrowed to 32 bits here without a test, so callers have to compare it against the
// 32-bit maximum first.
GfxBufferDesc MakeBufferDesc(uint64_t size, uint32_t target, uint32_t mode, uint32_t stride)
{
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(size);
    desc.target = target;
    desc.mode = mode;
    desc.stride = stride;
    return desc;
}
} // namespace MeshUploadCpp

// Fills indices with the stored index bytes followed by a triangle list for each quad or strip
// submesh, and writes where that list lies into the submesh. The stored indices and firstByte stay
// as they were. Because it writes to the submeshes, the caller must have called UnshareMeshData
// first.
void Mesh::TriangulateForGpu(dynamic_array<uint8_t>& indices)
{
    using namespace MeshUploadCpp;
    SharedMeshData& data = *m_SharedData;
    const uint32_t indexSize = data.GetIndexSize();
    const size_t indexCount = data.m_IndexBuffer.size() / indexSize;
    // The stored bytes go in front unchanged, so that firstByte of a submesh that needs no
    // conversion is still right in the device buffer.
    indices = data.m_IndexBuffer;
    for (SubMesh& subMesh : data.m_SubMeshes)
    {
        const size_t first = subMesh.firstByte / indexSize;
        // Clamps the range to the indices that exist. The test on first comes before the
        // subtraction, which would otherwise wrap for a submesh that starts past the end.
        const size_t count = first < indexCount ? std::min<size_t>(subMesh.indexCount, indexCount - first) : 0;
        // Reads from the stored buffer, not from indices, which grows and may move while the loops
        // append to it.
        auto at = [&](size_t i) { return data.GetIndex(first + i); };
        const uint32_t start = static_cast<uint32_t>(indices.size());
        if (subMesh.topology == MeshTopology::Quads && count >= 4)
        {
            // One to three indices left over at the end are ignored: with 10 indices the loop
            // handles q = 0 and q = 4 and drops the last two.
            for (size_t q = 0; q + 4 <= count; q += 4)
            {
                // Splits along the a-c diagonal and keeps the winding: the quad 0 1 2 3 becomes
                // the triangles 0 1 2 and 0 2 3.
                const uint32_t a = at(q), b = at(q + 1), c = at(q + 2), d = at(q + 3);
                for (uint32_t index : {a, b, c, a, c, d})
                    AppendIndex(indices, index, indexSize);
            }
        }
        else if (subMesh.topology == MeshTopology::TriangleStrip && count >= 3)
        {
            // The strip is expanded to 32-bit indices first, then written back at the mesh's own
            // index size, so the device buffer keeps a single index width.
            dynamic_array<uint32_t> triangles(kMemTempAlloc);
            const uint8_t* strip = data.m_IndexBuffer.data() + first * indexSize;
            if (indexSize == 2)
                AppendTrianglesFromStrip(reinterpret_cast<const uint16_t*>(strip), count, triangles);
            else
                AppendTrianglesFromStrip(reinterpret_cast<const uint32_t*>(strip), count, triangles);
            for (uint32_t index : triangles)
                AppendIndex(indices, index, indexSize);
        }
        else
            continue;
        // Two quads in 16-bit indices take 16 bytes, so their list starts at byte 16. Its 12
        // indices end at byte 40, and (40 - 16) / 2 gives the count of 12.
        subMesh.convertedFirstByte = start;
        subMesh.convertedIndexCount = (static_cast<uint32_t>(indices.size()) - start) / indexSize;
    }
}

// Without a device this does nothing and the dirty flags stay set, so the upload is still due
// later.
void Mesh::UploadBuffers()
{
    if (IsGfxDevice())
        UploadBuffers(GetGfxDevice());
}

// Sends the dirty vertex and index data to the device and clears their flags. Data that isn't
// dirty keeps the buffer it has. Layouts are expected to be in supported formats by now; no
// conversion of vertex formats happens here.
void Mesh::UploadBuffers(GfxDevice& device)
{
    using namespace MeshUploadCpp;
    // An upload in flight is settled first: its success hands buffers to m_Buffers, and its
    // failure sets the dirty flags that are tested below.
    FinishAsyncUpload();
    FinishPendingWork();
    const Vector3f& c = m_LocalAABB.m_Center;
    // One test catches NaN and infinity in any component of the center. It also catches overflow:
    // a center at x = 2e19 squares to 4e38, past the float maximum of about 3.4e38, and counts as
    // abnormal too.
    const float lengthSquared = c.x * c.x + c.y * c.y + c.z * c.z;
    if (!std::isfinite(lengthSquared))
    {
        const Vector3f lo = m_LocalAABB.GetMin();
        const Vector3f hi = m_LocalAABB.GetMax();
        ErrorStringObject(Format("Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices "
                                 "(+/-inifinity or NANs) due to errors exporting.\nMesh bounds min=(%.2f, %.2f, %.2f), "
                                 "max=(%.2f, %.2f, %.2f). Please make sure the mesh is exported without any errors.",
                                 GetName(), lo.x, lo.y, lo.z, hi.x, hi.y, hi.z)
                              .c_str(),
                          GetInstanceID());
        m_LocalAABB = AABB();
        Clear(true);
        return;
    }
    if (m_BuffersDevice != nullptr && m_BuffersDevice != &device)
    {
        // Made on a device that is gone: nothing of it may be released here.
        m_Buffers.Forget();
        for (GfxBuffer*& buffer : m_BoneInfluenceBuffers)
            buffer = nullptr;
        m_BlendShapeBuffer = nullptr;
    }
    m_BuffersDevice = &device;

    dynamic_array<uint8_t> triangulated(kMemTempAlloc);
    // When the indices are clean, the index buffer and the converted ranges from the earlier
    // upload still belong together, so neither is redone.
    const bool triangulate = (m_DirtyFlags & kMeshIndicesDirty) != 0 && NeedsTriangulation(*m_SharedData);
    if (triangulate)
    {
        // The converted ranges are written into the submeshes, which other holders of the shared
        // data must not see change. This may replace m_SharedData, so the hold below is taken
        // afterwards.
        UnshareMeshData();
        TriangulateForGpu(triangulated);
    }
    // Held for the upload, so that no release during it frees the bytes being sent.
    SharedMeshData* data = AcquireSharedMeshData();
    // The dynamic bit shares m_DirtyFlags with the dirty bits but is a lasting property; the
    // clearing at the end of the upload leaves it set.
    const uint32_t mode = (m_DirtyFlags & kMeshDynamic) != 0 ? kGfxBufferModeDynamic : kGfxBufferModeImmutable;
    if ((m_DirtyFlags & kMeshVerticesDirty) != 0)
    {
        const VertexData& vertices = data->m_VertexData;
        for (int32_t s = 0; s < kVertexStreamCount; ++s)
        {
            const VertexStreamInfo& stream = vertices.m_Streams[s];
            // Multiplied in 64 bits so that the range test below sees the true size: 70,000,000
            // vertices of 64 bytes are 4,480,000,000 bytes, which 32 bits would wrap to
            // 185,032,704.
            const uint64_t size = static_cast<uint64_t>(vertices.GetVertexCount()) * stream.stride;
            if (stream.channelMask == 0 || size == 0 || vertices.GetData() == nullptr ||
                size > std::numeric_limits<uint32_t>::max())
            {
                // A stream with nothing to send loses its old buffer, so that draws can't pick up
                // vertices from an earlier layout. This includes a mesh whose CPU bytes are gone,
                // so such a mesh must not get here with dirty vertices.
                m_Buffers.ReleaseVertexBuffer(device, s);
                continue;
            }
            const GfxBufferDesc desc = MakeBufferDesc(size, kGfxBufferTargetVertex, mode, stream.stride);
            m_Buffers.UpdateVertexBuffer(device, s, desc, vertices.GetData() + stream.offset, desc.size, GetName());
        }
        // The channel layout may have changed with the vertices, so the format is looked up again;
        // a stale one would describe the buffers wrongly.
        m_VertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(vertices.m_Channels);
    }
    if ((m_DirtyFlags & kMeshIndicesDirty) != 0)
    {
        const dynamic_array<uint8_t>& indices = triangulate ? triangulated : data->m_IndexBuffer;
        if (indices.empty() || indices.size() > std::numeric_limits<uint32_t>::max())
            m_Buffers.ReleaseIndexBuffer(device);
        else
        {
            const GfxBufferDesc desc =
                MakeBufferDesc(indices.size(), kGfxBufferTargetIndex, mode, data->GetIndexSize());
            m_Buffers.UpdateIndexBuffer(device, desc, indices.data(), indices.size(), GetName());
        }
    }
    // The buffers took copies of the bytes (uploads run on this thread), so the hold ends here.
    data->Release();
    m_DirtyFlags &= static_cast<uint8_t>(~(kMeshVerticesDirty | kMeshIndicesDirty));
    // These were built from the vertex data as it was before; releasing them keeps a later request
    // from being given outdated influences.
    ReleaseBoneInfluenceBuffers(device, m_BoneInfluenceBuffers);
    // A mesh that stopped re-laying out its vertices gives the spare buffer back, one upload later.
    m_SharedData->m_VertexData.ReleaseIdleSpare();
}

// Returns null when the mesh's buffers belong to a different device. Otherwise the mesh is bound
// to this device even if it has no vertex buffers yet, so that ReleaseDeviceBuffers knows where to
// release the result.
GfxBuffer* Mesh::GetBoneInfluenceBuffer(GfxDevice& device, int32_t bonesPerVertex)
{
    if (m_BuffersDevice != nullptr && m_BuffersDevice != &device)
        return nullptr; // the mesh's buffers live on another device
    m_BuffersDevice = &device;
    // The leading :: is needed because the member of the same name hides the free function here.
    return ::GetBoneInfluenceBuffer(device, m_BoneInfluenceBuffers, *m_SharedData, bonesPerVertex);
}

GfxBuffer* Mesh::GetBlendShapeBuffer(GfxDevice& device)
{
    if (m_BuffersDevice != nullptr && m_BuffersDevice != &device)
        return nullptr;
    m_BuffersDevice = &device;
    return ::GetBlendShapeBuffer(device, m_BlendShapeBuffer, m_SharedData->m_BlendShapes.vertices.data(), m_SharedData->m_BlendShapes.vertices.size());
}

// Gives back the mesh's buffers and marks vertices and indices dirty, so that a later upload makes
// them anew. On a mesh that was never bound to a device just the flags change, and users aren't
// notified.
void Mesh::ReleaseDeviceBuffers()
{
    // Must come first: a finished upload moves its buffers into m_Buffers, where the release below
    // finds them.
    FinishAsyncUpload();
    // Remembered because m_BuffersDevice is cleared before the notification at the end asks for
    // it.
    const bool hadBuffers = m_BuffersDevice != nullptr;
    if (hadBuffers)
    {
        m_Buffers.ReleaseAll(*m_BuffersDevice);
        ReleaseBoneInfluenceBuffers(*m_BuffersDevice, m_BoneInfluenceBuffers);
        ReleaseBlendShapeBuffer(*m_BuffersDevice, m_BlendShapeBuffer);
    }
    m_BuffersDevice = nullptr;
    m_DirtyFlags |= kMeshVerticesDirty | kMeshIndicesDirty;
    // Users' records name the freed buffers: the dirty flags tell only the first user that reads
    // them after this, so every user is told to drop its record.
    if (hadBuffers)
        NotifyObjectUsers(kOnDidModifyMesh);
}

// Without a device this returns false and leaves out untouched.
bool Mesh::GetVertexBufferStreams(MeshVertexStreams& out, const Mesh* second)
{
    return IsGfxDevice() && GetVertexBufferStreams(GetGfxDevice(), out, second);
}

// Collects the index buffer and the vertex streams for a draw, uploading dirty data of this mesh
// on the way. The streams of second follow those of this mesh, in the order BuildChannels numbers
// them; the index buffer comes from this mesh alone.
bool Mesh::GetVertexBufferStreams(GfxDevice& device, MeshVertexStreams& out, const Mesh* second)
{
    out = MeshVertexStreams{};
    FinishAsyncUpload();
    FinishPendingWork();
    if (second != nullptr)
        second->FinishPendingWork();
    // A mesh that neither is readable nor keeps its vertices may have no CPU bytes left, and
    // uploading it would release the buffers it draws from.
    if ((m_IsReadable || m_KeepVertices) && (m_DirtyFlags & (kMeshVerticesDirty | kMeshIndicesDirty)) != 0)
        UploadBuffers(device);
    out.indexBuffer = m_Buffers.GetIndexBuffer();
    auto append = [&out](const Mesh& mesh)
    {
        for (int32_t s = 0; s < kVertexStreamCount; ++s)
        {
            GfxBuffer* buffer = mesh.m_Buffers.GetVertexBuffer(s);
            // The first stream without a buffer ends this mesh's list; that is a normal end, not a
            // failure.
            if (buffer == nullptr)
                return true;
            if (out.streamCount >= MeshVertexStreams::kMaxStreams)
                return false;
            out.strides[out.streamCount] = mesh.m_SharedData->m_VertexData.m_Streams[s].stride;
            out.vertexBuffers[out.streamCount++] = buffer;
        }
        return true;
    };
    append(*this);
    // On failure out still holds the streams that did fit, so callers have to go by the return
    // value.
    QUARN_FAIL_RETURN_IF(second != nullptr && !append(*second), false,
                         Format("Meshes '%s' and '%s' combined use too many vertex streams (maximum is %d).", GetName(),
                                second->GetName(), MeshVertexStreams::kMaxStreams)
                             .c_str());
    return true;
}

// Returns the declaration for this mesh's streams, followed by those of second if given.
// requestedMask holds the channels the draw wants; absent ones are filled in by MeshVertexFormat.
VertexDeclaration* Mesh::GetVertexFormatForChannels(GfxDevice& device, uint32_t requestedMask, const Mesh* second)
{
    FinishPendingWork();
    if (second != nullptr)
        second->FinishPendingWork();
    // Looked up on first use and kept; UploadBuffers replaces it when it sends vertices. The
    // format of second is looked up the same way but not stored, because second is const.
    if (m_VertexFormat == nullptr)
        m_VertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(m_SharedData->m_VertexData.m_Channels);
    MeshVertexFormat* secondFormat = nullptr;
    if (second != nullptr)
        secondFormat =
            second->m_VertexFormat != nullptr
                ? second->m_VertexFormat
                : GetMeshVertexFormatManager().GetMeshVertexFormat(second->m_SharedData->m_VertexData.m_Channels);
    return m_VertexFormat->GetVertexDeclaration(device, requestedMask, secondFormat);
}

// The order matters: formats are converted before the upload so that the device gets types it
// supports, and the CPU copy is dropped after it because the upload reads those bytes. Passing
// false doesn't make an unreadable mesh readable again.
void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearCaches();
    ConvertToSupportedVertexFormats();
    if ((m_DirtyFlags & (kMeshVerticesDirty | kMeshIndicesDirty)) != 0)
        UploadBuffers();
    if (m_IsReadable || m_SharedData->HasBoneWeights())
        return; // CPU skinning reads the vertices
    // Other holders of the shared data may still need the bytes, so the mesh lets go of its own
    // copy only.
    UnshareMeshData();
    if (!m_KeepVertices)
        m_SharedData->m_VertexData.Deallocate();
    if (!m_KeepIndices)
        m_SharedData->m_IndexBuffer.clear_dealloc();
}

void Mesh::ConvertToSupportedVertexFormats()
{
    VertexData& vertices = m_SharedData->m_VertexData;
    VertexChannelFormats formats{};
    uint32_t changed = 0;
    SelectSupportedVertexFormats(GetGraphicsCaps(), vertices, formats, changed);
    // A layout without bytes is left alone here; StartAsyncUpload converts streamed vertices
    // itself.
    if (changed != 0 && vertices.GetData() != nullptr)
    {
        UnshareMeshData();
        // Fetched again because unsharing may have replaced m_SharedData, which leaves vertices
        // referring to the old block.
        VertexData& own = m_SharedData->m_VertexData;
        own.Resize(own.GetVertexCount(), changed, changed, GetStreamPlacement(own.GetChannelMask()), formats);
    }
}

// Existing buffers may have been made immutable, so the data is marked dirty and the next upload
// describes them as dynamic. The early return spares repeated calls another full upload.
void Mesh::MarkDynamic()
{
    if ((m_DirtyFlags & kMeshDynamic) != 0)
        return;
    m_DirtyFlags |= kMeshDynamic;
    SetChannelsDirty(kVertexChannelMaskAll, true);
}

// The synchronous path: reads the streamed bytes into temporary memory and checks them before the
// mesh is touched. After a failed or short read, m_StreamData and the vertex data are as they
// were.
void Mesh::UploadStreamedDataNow()
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    VertexData& vertices = m_SharedData->m_VertexData;
    QUARN_FAIL_RETURN_VOID_IF(!ReadStreamingInfoData(m_StreamData, bytes) || bytes.size() < vertices.GetDataSize(),
                              "Failed loading async data for mesh", GetInstanceID());
    UnshareMeshData();
    m_SharedData->m_VertexData.AdoptBytes(bytes.data(), bytes.size());
    m_StreamData = StreamingInfo{};
    SetChannelsDirty(m_SharedData->m_VertexData.GetChannelMask(), true);
    // The argument repeats the present state, so readability doesn't change; an unreadable mesh
    // gets its CPU copy dropped again after the upload.
    UploadMeshData(!m_IsReadable);
}

// Returns false when the upload can't go through the manager, which leaves the work to the
// synchronous path. Those tests come before the layout and buffers are changed, so a refusal
// leaves both as they were.
bool Mesh::StartAsyncUpload()
{
    using namespace MeshUploadCpp;
    FinishAsyncUpload(); // a reload while the last one is in flight
    if (m_AsyncUpload != nullptr || GetAsyncUploadManager() == nullptr || !IsGfxDevice())
        return false;
    // A copy, because the mesh's own layout may be overwritten below while the record still needs
    // the layout of the bytes in the file.
    const VertexLayout source = m_SharedData->m_VertexData;
    if (source.m_DataSize == 0 || source.m_DataSize > m_StreamData.size ||
        source.m_DataSize > std::numeric_limits<uint32_t>::max())
        return false; // refused on the synchronous path, which reports a short range
    VertexChannelFormats formats{};
    uint32_t changed = 0;
    SelectSupportedVertexFormats(GetGraphicsCaps(), source, formats, changed);
    VertexData converted(kMemTempAlloc); // the layout alone
    static_cast<VertexLayout&>(converted) = source;
    if (changed != 0)
        converted.RebuildLayout(source.m_VertexCount, changed, changed, GetStreamPlacement(source.m_CurrentChannels),
                                formats);
    const VertexLayout& gpu = converted;
    // Source and device bytes together must fit in 32 bits. Written as a subtraction, which can't
    // wrap since source was limited above: 3,000,000,000 leaves 1,294,967,295, so 2,000,000,000
    // more is refused.
    if (gpu.m_DataSize > std::numeric_limits<uint32_t>::max() - source.m_DataSize)
        return false;
    if (changed != 0)
    {
        // The mesh's own vertex data takes the layout the buffers will hold (still without bytes).
        UnshareMeshData();
        VertexData& own = m_SharedData->m_VertexData;
        own.Deallocate();
        static_cast<VertexLayout&>(own) = gpu;
    }
    // Clears m_BuffersDevice and sets the dirty flags, so binding the device and clearing the
    // flags have to come after it.
    ReleaseDeviceBuffers();
    ClearCaches();
    GfxDevice& device = GetGfxDevice();
    m_BuffersDevice = &device;
    // The record stays with the mesh until FinishAsyncUpload releases it.
    MeshAsyncUploadRecord& record = *MeshAsyncUpload::Acquire();
    record.path = m_StreamData.path;
    record.fileOffset = m_StreamData.offset;
    record.readSize = static_cast<uint32_t>(source.m_DataSize);
    record.source = source;
    record.gpu = gpu;
    // Readable and kept vertices stay on the CPU, and so do skinned ones (CPU skinning reads them).
    record.keepVertexBytes = m_IsReadable || m_KeepVertices || m_SharedData->HasBoneWeights();
    record.vertexCount = gpu.m_VertexCount;
    record.name = GetName();
    const uint32_t mode = (m_DirtyFlags & kMeshDynamic) != 0 ? kGfxBufferModeDynamic : kGfxBufferModeImmutable;
    for (int32_t s = 0; s < kVertexStreamCount; ++s)
    {
        const uint64_t size = static_cast<uint64_t>(record.vertexCount) * gpu.m_Streams[s].stride;
        if (gpu.m_Streams[s].channelMask != 0 && size != 0)
            record.vertexBuffers[s] =
                device.CreateBuffer(MakeBufferDesc(size, kGfxBufferTargetVertex, mode, gpu.m_Streams[s].stride));
    }
    if (NeedsTriangulation(*m_SharedData))
    {
        UnshareMeshData();
        // Written straight into the record, whose indices outlive this call; a temporary would be
        // gone while the upload still needs it.
        TriangulateForGpu(record.indices);
    }
    else
    {
        // One block copy: the element-wise assign costs as much as the read of the vertex bytes.
        const dynamic_array<uint8_t>& stored = m_SharedData->m_IndexBuffer;
        record.indices.resize_uninitialized(stored.size());
        if (!stored.empty())
            std::memcpy(record.indices.data(), stored.data(), stored.size());
    }
    if (!record.indices.empty() && record.indices.size() <= std::numeric_limits<uint32_t>::max())
        record.indexBuffer = device.CreateBuffer(
            MakeBufferDesc(record.indices.size(), kGfxBufferTargetIndex, mode, m_SharedData->GetIndexSize()));
    m_VertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(gpu.m_Channels);
    // Cleared although the bytes are still on their way, so that a draw doesn't start a second
    // upload. FinishAsyncUpload sets them again on failure.
    m_DirtyFlags &= static_cast<uint8_t>(~(kMeshVerticesDirty | kMeshIndicesDirty));
    m_AsyncUpload = &record;
    MeshAsyncUpload::ReserveStorage(device, record);
    // Started last, when the record is complete and its buffers and storage exist.
    MeshAsyncUpload::Start(record);
    return true;
}

// Collects the result of the upload in flight: takes the buffers on success, releases them on
// failure. Does nothing when none is in flight, so other methods call it freely before they touch
// buffers or stream data.
void Mesh::FinishAsyncUpload()
{
    if (m_AsyncUpload == nullptr)
        return;
    const MeshAsyncUploadStatus status = MeshAsyncUpload::Wait(*m_AsyncUpload);
    // The upload can still be pending after Wait; the record is then kept for a later call, and
    // callers can't assume that m_AsyncUpload is null.
    if (status == MeshAsyncUploadStatus::Pending)
        return;
    MeshAsyncUploadRecord* record = m_AsyncUpload;
    m_AsyncUpload = nullptr;
    if (m_BuffersDevice == nullptr)
    {
        MeshAsyncUpload::Release(record); // its buffers belonged to a device that is gone
        return;
    }
    GfxDevice& device = *m_BuffersDevice;
    if (status == MeshAsyncUploadStatus::Done)
    {
        // Ownership of the buffers passes to the mesh here; the record is released below without
        // them.
        m_Buffers.Adopt(device, record->indexBuffer, record->vertexBuffers);
        m_StreamData = StreamingInfo{};
        const bool keepsCpuCopy = m_IsReadable || m_SharedData->HasBoneWeights();
        // Decided when the upload started, because that is when the record was told whether to
        // keep the bytes.
        if (record->keepVertexBytes)
        {
            UnshareMeshData();
            m_SharedData->m_VertexData.AdoptBytes(record->vertexBytes.data(), record->vertexBytes.size());
        }
        if (!m_KeepIndices && !keepsCpuCopy)
        {
            UnshareMeshData();
            m_SharedData->m_IndexBuffer.clear_dealloc();
        }
    }
    else
    {
        // The mesh never took these buffers, so they are released here or they would leak; the
        // storage reserved after them goes first.
        MeshAsyncUpload::DropStorage(*record);
        for (GfxBuffer* buffer : record->vertexBuffers)
            if (buffer != nullptr)
                device.ReleaseBuffer(buffer);
        if (record->indexBuffer != nullptr)
            device.ReleaseBuffer(record->indexBuffer);
        m_DirtyFlags |= kMeshVerticesDirty | kMeshIndicesDirty;
    }
    MeshAsyncUpload::Release(record);
    // Reported last because the macro returns; by now the record is released and the mesh is in a
    // consistent state.
    QUARN_FAIL_RETURN_VOID_IF(status != MeshAsyncUploadStatus::Done, "Failed loading async data for mesh",
                              GetInstanceID());
}

// Gives an empty handle when no upload is in flight. It doesn't wait, and a finished upload keeps
// its handle until FinishAsyncUpload collects it.
AsyncUploadRequestHandle Mesh::GetAsyncUploadHandle() const
{
    return m_AsyncUpload != nullptr ? m_AsyncUpload->handle : AsyncUploadRequestHandle{};
}

void Mesh::SetStreamData(const StreamingInfo& info)
{
    // An older upload has to end before info is stored, because its success would clear
    // m_StreamData and lose the new location.
    FinishAsyncUpload();
    UnshareMeshData();
    m_SharedData->m_VertexData.Deallocate();
    m_StreamData = info;
    SetChannelsDirty(m_SharedData->m_VertexData.GetChannelMask(), true);
}
