/*
 * Builds, stores and serialises the mesh a sprite is drawn with, and uploads it to the graphics
 * device. The generators put positions in units and 16-bit indices into a reference-counted
 * SharedMeshData, and uvTransform leads from those positions back to texture pixels. UpdateUVs
 * uses it to fill in the texture coordinates once the texture resolves, and UploadBuffers then
 * copies the mesh into device buffers, so it belongs after UpdateUVs. Dirty flags tell both steps
 * whether there is work. Several render data may share one mesh, so members that write to it call
 * UnshareData first.
 */
#include "Runtime/Renderers/2D/Common/SpriteRenderData.h"

#include "Runtime/Renderers/2D/Common/SpriteUtility.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

#include <cstring>

namespace SpriteRenderDataCpp
{
constexpr uint32_t kPositionAndUV = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::UV0);

// A vertex of the stored version-1 mesh.
struct StoredSpriteVertex
{
    Vector3f pos;
    Vector2f uv;
    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos");
        if constexpr (TransferFunction::IsSafeReading())
        {
            // Texture coordinates are read just for version 1 vertices; later ones are stored with
            // a position alone.
            if (transfer.IsVersionAtMost(1))
                transfer.Transfer(uv, "uv");
        }
    }
};

// Describes one submesh covering the whole index buffer; the fields not set here keep their
// defaults.
SubMesh MakeTriangleSubMesh(uint32_t indexCount, uint32_t vertexCount)
{
    SubMesh subMesh;
    subMesh.indexCount = indexCount;
    subMesh.topology = MeshTopology::Triangles;
    subMesh.vertexCount = vertexCount;
    return subMesh;
}
} // namespace SpriteRenderDataCpp

Vector2f ComputeSpriteUV(const SpriteUVSource& source, const Vector2f& position)
{
    // Scale and offset turn a position in units into a texture pixel: with a scale of 100 and an
    // offset of 23, x = -0.13 gives pixel 10.
    Vector2f pixel(position.x * source.uvTransform.x + source.uvTransform.y,
                   position.y * source.uvTransform.z + source.uvTransform.w);
    const Rectf& rect = source.textureRect;
    switch (source.packingRotation)
    {
    // Mirrors within the texture rectangle, not the whole texture: with x = 10 and width 20, pixel
    // 12 becomes 28, and the edges 10 and 30 change places.
    case 1: pixel.x = 2.0f * rect.x + rect.width - pixel.x; break;
    case 2: pixel.y = 2.0f * rect.y + rect.height - pixel.y; break;
    case 3:
        pixel.x = 2.0f * rect.x + rect.width - pixel.x;
        pixel.y = 2.0f * rect.y + rect.height - pixel.y;
        break;
    case 4:
    {
        // A quarter turn: the distance from the left edge becomes the distance down from the top
        // edge, and the height above the bottom becomes the distance from the left. In a rectangle
        // at (10, 20) with height 16, pixel (12, 25) is (2, 5) locally and lands on (15, 34).
        const Vector2f local(pixel.x - rect.x, pixel.y - rect.y);
        pixel = Vector2f(rect.x + local.y, rect.y + rect.height - local.x);
        break;
    }
    default: break;
    }
    // The multiplier shrinks pixel coordinates to the size the texture is stored at: pixel 64 in a
    // texture 256 wide gives 0.25, or 0.125 with a multiplier of 0.5.
    const float scale = source.downscaleMultiplier;
    return Vector2f(pixel.x * source.texelSize.x * scale, pixel.y * source.texelSize.y * scale);
}

SpriteRenderData::SpriteRenderData() : m_SharedData(SharedMeshData::Create(kMemSprites)) {}

SpriteRenderData::~SpriteRenderData()
{
    ReleaseBuffers();
    m_SharedData->Release();
}

// The mesh is shared, not copied: both objects hold a reference to the same data until one of them
// needs to write and unshares it.
void SpriteRenderData::CopyFrom(const SpriteRenderData& other)
{
    if (&other == this)
        return;
    texture = other.texture;
    alphaTexture = other.alphaTexture;
    secondaryTextures = other.secondaryTextures;
    textureRect = other.textureRect;
    textureRectOffset = other.textureRectOffset;
    atlasRectOffset = other.atlasRectOffset;
    uvTransform = other.uvTransform;
    downscaleMultiplier = other.downscaleMultiplier;
    settingsRaw = other.settingsRaw;
    SharedMeshData* shared = other.AcquireSharedData();
    m_SharedData->Release();
    m_SharedData = shared;
    // The device buffers still hold the previous mesh. Dropping them also marks the data changed,
    // so texture coordinates and buffers are made again.
    ReleaseBuffers();
}

// A reference count of 1 means this object is the sole owner and may write in place. Otherwise it
// moves to a clone and gives up its reference to the old mesh, which the other holders keep
// unchanged. Pointers into the old mesh must not be used for writing afterwards.
void SpriteRenderData::UnshareData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = m_SharedData->Clone();
    m_SharedData->Release();
    m_SharedData = copy;
}

// The caller gets a reference of its own and must release it. While it is held the count is above
// 1, so another UnshareData would clone the mesh and leave the caller writing to the old one.
SharedMeshData* SpriteRenderData::AcquireWritableSharedData()
{
    UnshareData();
    m_SharedData->Acquire();
    return m_SharedData;
}

SharedMeshData* SpriteRenderData::AcquireSharedData() const
{
    m_SharedData->Acquire();
    return m_SharedData;
}

Texture2D* SpriteRenderData::GetTexture() const
{
    return texture.Resolve();
}

// Writes into the mesh in place, so the caller must be its sole owner. Channels 0 and 4 are
// position and UV0. Texture coordinates are set to zero here and get their values in UpdateUVs,
// since they depend on the texture's size and packing.
void WriteSpriteMesh(SharedMeshData& data, const Vector2f* positions, uint32_t vertexCount, const uint16_t* indices,
                     uint32_t indexCount)
{
    using namespace SpriteRenderDataCpp;
    VertexData& vertices = data.m_VertexData;
    // The mask asks just for those of the two channels the mesh still lacks.
    vertices.Resize(vertexCount, kPositionAndUV & ~vertices.GetChannelMask(), 0, kDefaultChannelOrder,
                    kDefaultChannelFormats);
    uint8_t* base = vertices.GetData();
    const uint32_t positionOffset = vertices.GetChannelOffset(0);
    const uint32_t positionStride = vertices.GetChannelStride(0);
    const uint32_t uvOffset = vertices.GetChannelOffset(4);
    const uint32_t uvStride = vertices.GetChannelStride(4);
    for (uint32_t i = 0; i < vertexCount && base != nullptr; ++i)
    {
        const float position[3] = {positions[i].x, positions[i].y, 0.0f};
        std::memcpy(base + positionOffset + i * positionStride, position, sizeof(position));
        std::memset(base + uvOffset + i * uvStride, 0, 2 * sizeof(float));
    }
    data.m_IndexFormat = IndexFormat::UInt16;
    // The index buffer is counted in bytes, two for each 16-bit index.
    data.m_IndexBuffer.resize_uninitialized(static_cast<size_t>(indexCount) * 2);
    if (indexCount != 0)
        std::memcpy(data.m_IndexBuffer.data(), indices, static_cast<size_t>(indexCount) * 2);
    data.m_SubMeshes.clear();
    data.m_SubMeshes.push_back(MakeTriangleSubMesh(indexCount, vertexCount));
}

void SpriteRenderData::GenerateQuad(const Rectf& rect, const Vector2f& pivotOffset, float pixelsPerUnit)
{
    const float s = pixelsPerUnit;
    // The transform undoes the division and pivot shift applied to the corners below. With x = 10,
    // width 20, pivot offset 3 and 100 pixels per unit, the offset is 23; the left corner sits at
    // (-10 - 3) / 100 = -0.13 units, and -0.13 * 100 + 23 gives back pixel 10.
    uvTransform = Vector4f(s, rect.x + rect.width * 0.5f + pivotOffset.x, s, rect.y + rect.height * 0.5f + pivotOffset.y);
    UnshareData();
    const float hw = rect.width * 0.5f;
    const float hh = rect.height * 0.5f;
    const Vector2f corners[4] = {{-hw, hh}, {hw, hh}, {-hw, -hh}, {hw, -hh}};
    Vector2f positions[4];
    for (int i = 0; i < 4; ++i)
        positions[i] = Vector2f((corners[i].x - pivotOffset.x) / s, (corners[i].y - pivotOffset.y) / s);
    // The corners run top left, top right, bottom left, bottom right. Both triangles wind
    // clockwise with y up and share the diagonal from top right to bottom left.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    WriteSpriteMesh(*m_SharedData, positions, 4, indices, 6);
    MarkChanged();
}

void SpriteRenderData::GenerateMesh(const Rectf& rect, const Vector2f& pivotOffset, float pixelsPerUnit,
                                    const SpriteMeshSource& source, Rectf& tightRect)
{
    // The tight rectangle is relative to the sprite's rectangle, hence the zero origin. It starts
    // as the full size, which stands if the outline step does not narrow it.
    tightRect = Rectf(0.0f, 0.0f, rect.width, rect.height);
    SharedMeshData* data = AcquireWritableSharedData();
    // Old indices are cleared first because an empty index buffer is the sign, further down, that
    // no mesh came out of the outline.
    data->m_IndexBuffer.clear();
    data->m_SubMeshes.clear();
    SpriteOutlineSettings settings;
    settings.alphaTolerance = 0;
    settings.holeDetection = true;
    settings.extrude = source.extrude;
    settings.tracerMode = 1;
    settings.isPolygon = source.isPolygon;
    settings.pixelsPerUnit = pixelsPerUnit;
    settings.detail = source.detail;
    // The outline is only read: a copy lets the utility take paths in and out alike.
    SpriteOutlinePaths outline(kMemTempAlloc);
    if (source.customOutline != nullptr)
        outline = *source.customOutline;
    SpriteUtility::GenerateOutline(GetTexture(), rect, pivotOffset, settings, &outline, data, &tightRect, &uvTransform);
    const bool empty = data->GetIndexCount() == 0;
    // This reference has to go before the fallback runs: GenerateQuad unshares the mesh, and the
    // extra count would make it clone data that is about to be overwritten.
    data->Release();
    if (empty)
        GenerateQuad(rect, pivotOffset, pixelsPerUnit);
    MarkChanged();
}

SpriteUVSource SpriteRenderData::MakeUVSource(const Texture2D& texture2D, const Vector2f& pivot,
                                              const Rectf& spriteRect) const
{
    SpriteUVSource source;
    source.pivot = pivot;
    source.spriteRect = spriteRect;
    source.uvTransform = uvTransform;
    source.textureRect = textureRect;
    source.downscaleMultiplier = downscaleMultiplier;
    source.textureRectOffset = textureRectOffset;
    source.packingRotation = GetPackingRotation();
    const int32_t width = texture2D.GetDataWidth();
    const int32_t height = texture2D.GetDataHeight();
    // A texture without a size gives a texel size of 0, so its coordinates come out as 0 instead
    // of dividing by zero.
    source.texelSize = Vector2f(width > 0 ? 1.0f / static_cast<float>(width) : 0.0f,
                                height > 0 ? 1.0f / static_cast<float>(height) : 0.0f);
    return source;
}

void SpriteRenderData::UpdateUVs(bool force, const Vector2f& pivot, const Rectf& spriteRect)
{
    if (!m_UVsDirty && !force)
        return;
    const Texture2D* texture2D = GetTexture();
    // The dirty flag stays raised here, so a later call tries again once the texture resolves.
    if (texture2D == nullptr)
        return;
    // Locked texture coordinates survive an ordinary update. A forced one recomputes them and
    // removes the lock.
    if ((settingsRaw & SpriteSettings::kUVLock) != 0 && !force)
        return;
    settingsRaw &= ~SpriteSettings::kUVLock;
    // The coordinates depend on this object's own texture rectangle, packing and transform, so
    // they must not be written into a mesh that other render data use.
    UnshareData();
    VertexData& vertices = m_SharedData->m_VertexData;
    if (vertices.HasChannel(VertexAttribute::Position) && vertices.HasChannel(VertexAttribute::UV0) &&
        vertices.GetData() != nullptr)
    {
        const SpriteUVSource source = MakeUVSource(*texture2D, pivot, spriteRect);
        uint8_t* base = vertices.GetData();
        const uint32_t positionOffset = vertices.GetChannelOffset(0);
        const uint32_t positionStride = vertices.GetChannelStride(0);
        const uint32_t uvOffset = vertices.GetChannelOffset(4);
        const uint32_t uvStride = vertices.GetChannelStride(4);
        for (uint32_t i = 0; i < vertices.GetVertexCount(); ++i)
        {
            float position[2];
            std::memcpy(position, base + positionOffset + i * positionStride, sizeof(position));
            const Vector2f uv = ComputeSpriteUV(source, Vector2f(position[0], position[1]));
            const float written[2] = {uv.x, uv.y};
            std::memcpy(base + uvOffset + i * uvStride, written, sizeof(written));
        }
    }
    m_UVsDirty = false;
    // Buffers already on the device hold the old coordinates, so they need another upload.
    m_BuffersDirty = true;
}

void SpriteRenderData::ReleaseBuffers()
{
    if (!m_Buffers.IsEmpty())
    {
        // Buffers of a device that is gone are only forgotten.
        if (m_BufferDevice != nullptr && m_BufferDevice == GetUncheckedGfxDevice())
            m_Buffers.ReleaseAll(*m_BufferDevice);
        else
            m_Buffers.Forget();
    }
    m_BufferDevice = nullptr;
    MarkChanged();
}

void SpriteRenderData::UploadBuffers()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (!m_BuffersDirty || device == nullptr)
        return;
    // ReleaseBuffers marks everything changed, but an upload does not make the texture coordinates
    // stale. The flag is put back to its earlier value so that UpdateUVs does not repeat its work.
    const bool uvsDirty = m_UVsDirty;
    ReleaseBuffers();
    m_UVsDirty = uvsDirty;
    m_BufferDevice = device;
    const SharedMeshData& data = *m_SharedData;
    const VertexData& vertices = data.m_VertexData;
    for (int32_t stream = 0; stream < kVertexStreamCount; ++stream)
    {
        const VertexStreamInfo& info = vertices.m_Streams[stream];
        // The first stream without channels ends the loop, so streams have to be filled from 0
        // upwards without a gap.
        if (vertices.GetVertexCount() == 0 || info.channelMask == 0 || vertices.GetData() == nullptr)
            break;
        GfxBufferDesc desc;
        desc.size = static_cast<uint32_t>(uint64_t{info.stride} * vertices.GetVertexCount());
        desc.stride = info.stride;
        desc.target = kGfxBufferTargetVertex;
        m_Buffers.UpdateVertexBuffer(*device, stream, desc, vertices.GetData() + info.offset, desc.size,
                                     "Sprite-Mesh-VB");
    }
    const uint32_t indexCount = data.GetIndexCount();
    if (indexCount != 0)
    {
        GfxBufferDesc desc;
        desc.size = indexCount * 2;
        desc.stride = 2;
        desc.target = kGfxBufferTargetIndex;
        m_Buffers.UpdateIndexBuffer(*device, desc, data.m_IndexBuffer.data(), desc.size, "Sprite-Mesh-IB");
    }
    m_BuffersDirty = false;
}

// Answers null for a mesh that can be drawn, otherwise a phrase for an error message. The format
// is checked first because uploading counts two bytes for each index.
const char* SpriteRenderData::FindMeshFault() const
{
    const SharedMeshData& data = *m_SharedData;
    if (data.m_IndexFormat != IndexFormat::UInt16)
        return "its indices are not 16-bit";
    if (data.m_SubMeshes.empty())
        return nullptr; // nothing generated: drawn as nothing
    if (const char* fault = Mesh::FindGeometryFault(data, false))
        return fault;
    // The submeshes are triangle lists: 7 indices would make two triangles and leave one index
    // over.
    if (data.GetIndexCount() % 3 != 0)
        return "its index count is not a multiple of 3";
    return nullptr;
}

// Rebuilds the mesh from the version 1 layout, a list of whole vertices and a list of indices. If
// either list is empty the current mesh stays as it is. Unlike WriteSpriteMesh, it keeps the
// stored depth and texture coordinates.
template <class TransferFunction> void SpriteRenderData::TransferLegacyMesh(TransferFunction& transfer)
{
    using namespace SpriteRenderDataCpp;
    dynamic_array<StoredSpriteVertex> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(indices, "indices");
    if (vertices.empty() || indices.empty())
        return;
    UnshareData();
    SharedMeshData& data = *m_SharedData;
    const uint32_t count = static_cast<uint32_t>(vertices.size());
    // A fresh VertexData drops any earlier layout, so the Resize below ends with exactly position
    // and UV0.
    data.m_VertexData = VertexData(data.m_VertexData.GetLabel());
    data.m_VertexData.Resize(count, kPositionAndUV, 0, kDefaultChannelOrder, kDefaultChannelFormats);
    uint8_t* base = data.m_VertexData.GetData();
    for (uint32_t i = 0; i < count && base != nullptr; ++i)
    {
        const float position[3] = {vertices[i].pos.x, vertices[i].pos.y, vertices[i].pos.z};
        const float uv[2] = {vertices[i].uv.x, vertices[i].uv.y};
        std::memcpy(base + data.m_VertexData.GetChannelOffset(0) + i * data.m_VertexData.GetChannelStride(0), position,
                    sizeof(position));
        std::memcpy(base + data.m_VertexData.GetChannelOffset(4) + i * data.m_VertexData.GetChannelStride(4), uv,
                    sizeof(uv));
    }
    data.m_IndexFormat = IndexFormat::UInt16;
    data.m_IndexBuffer.resize_uninitialized(indices.size() * 2);
    std::memcpy(data.m_IndexBuffer.data(), indices.data(), indices.size() * 2);
    data.m_SubMeshes.clear();
    data.m_SubMeshes.push_back(MakeTriangleSubMesh(static_cast<uint32_t>(indices.size()), count));
}

template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    // The order of the calls below is the stored layout, so moving, adding or removing one changes
    // the format. The mesh is left out of the remapping pass, while the texture references take
    // part in it.
    transfer.SetVersion(3);
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(secondaryTextures, "secondaryTextures");
    transfer.Align();
    if constexpr (!TransferFunction::IsRemapping())
    {
        // Without this, reading would overwrite a mesh that other render data still share.
        if constexpr (TransferFunction::IsReadingAny() || TransferFunction::IsWriting())
            UnshareData();
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (transfer.IsVersionAtMost(1))
                TransferLegacyMesh(transfer);
        }
        SharedMeshData& data = *m_SharedData;
        transfer.Transfer(data.m_SubMeshes, "m_SubMeshes");
        transfer.Align();
        transfer.Transfer(data.m_IndexBuffer, "m_IndexBuffer");
        transfer.Align();
        transfer.Transfer(data.m_VertexData, "m_VertexData");
        transfer.Transfer(data.m_BindPoses, "m_Bindpose");
        transfer.Align();
        transfer.Align();
        // The index format is not stored, so it is set again after each read; the bytes just
        // loaded are taken as 16-bit indices.
        if constexpr (TransferFunction::IsReadingAny())
            data.m_IndexFormat = IndexFormat::UInt16;
    }
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(atlasRectOffset, "atlasRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
    transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
    // Whatever was computed or uploaded before belongs to the old contents, so a read marks the
    // data changed.
    if constexpr (TransferFunction::IsReadingAny())
        MarkChanged();
}

QUARN_INSTANTIATE_TRANSFER(SpriteRenderData)
