#pragma once
// SpriteRenderData: the drawable half of a sprite: the textures it samples, its mesh (a reference-
// counted SharedMeshData with 16-bit indices), the rectangle it occupies in its texture, the transform
// from mesh positions to texture pixels, the packing settings word and the device buffers made from
// the mesh. Writers follow copy-on-write: a change first makes the shared mesh private, so a render
// node or job that took a reference keeps seeing the mesh it took.
//
// Threads: main thread; the mesh's reference count is atomic, and holders of a reference read the
// mesh from any thread.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class Texture2D;

// Bits of SpriteRenderData::settingsRaw.
namespace SpriteSettings
{
constexpr uint32_t kPacked = 1u << 0;
constexpr uint32_t kPackingModeRectangle = 1u << 1;
constexpr uint32_t kPackingRotationShift = 2;
constexpr uint32_t kPackingRotationMask = 0xFu << kPackingRotationShift;
constexpr uint32_t kTightMesh = 1u << 6;
constexpr uint32_t kUVLock = 1u << 7;
// A renderer in sliced or tiled mode draws the sprite untiled.
constexpr uint32_t kDrawUntiled = 1u << 8;
} // namespace SpriteSettings

struct SecondarySpriteTexture
{
    core::string name{kMemSprites};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SecondarySpriteTexture"; }
    static constexpr bool kMayHoldReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(name, "name");
        transfer.Align();
    }
};

// Where the texture-coordinate pass reads and writes: positions in units, texture coordinates out.
struct SpriteUVSource
{
    Vector2f pivot;          // normalised
    Rectf spriteRect;        // pixels
    Vector4f uvTransform;    // (scale x, offset x, scale y, offset y): unit position to pixel
    Rectf textureRect;       // pixels
    float downscaleMultiplier = 1.0f;
    Vector2f textureRectOffset;
    uint32_t packingRotation = 0;
    Vector2f texelSize{1.0f, 1.0f}; // 1 / texture size
};

// The texture coordinate of one position: pixel = position * scale + offset, then times the texel
// size and the downscale factor. Rotation codes 1 to 4 mirror or turn the coordinate inside the
// texture rectangle (1 mirrors x, 2 mirrors y, 3 turns half a turn, 4 a quarter turn).
Vector2f ComputeSpriteUV(const SpriteUVSource& source, const Vector2f& position);

// Makes the mesh the vertex count of positions (units, z 0; channels already present remain, position
// and the first texture coordinate added, texture coordinates zero until the next UV pass) and the
// 16-bit indices in one triangle sub-mesh. The caller holds the only reference.
void WriteSpriteMesh(SharedMeshData& data, const Vector2f* positions, uint32_t vertexCount, const uint16_t* indices,
                     uint32_t indexCount);

// What a generated (tight or polygon) mesh is made from.
struct SpriteMeshSource
{
    uint32_t extrude = 0;      // pixels the opaque area grows by
    bool isPolygon = false;    // points kept where they fall rather than rounded to pixels
    float detail = -1.0f;      // 1 keeps every outline point, 0 the fewest; negative: automatic
    // An outline in pixels about the rectangle's centre that replaces the traced one; may be null.
    const dynamic_array<dynamic_array<Vector2f>>* customOutline = nullptr;
};

class SpriteRenderData
{
public:
    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    // Copies every stored field and shares the other's mesh (one reference); buffers are not copied.
    void CopyFrom(const SpriteRenderData& other);

    // Copy-on-write: a mesh shared with another holder is replaced by a private copy.
    void UnshareData();
    // The mesh after UnshareData, with one added reference.
    SharedMeshData* AcquireWritableSharedData();
    // The mesh with one added reference and no copy (readers).
    SharedMeshData* AcquireSharedData() const;
    const SharedMeshData& GetSharedData() const { return *m_SharedData; }
    int32_t GetSharedDataRefCount() const { return m_SharedData->GetRefCount(); }

    Texture2D* GetTexture() const;

    // The full-rectangle quad of the rectangle (pixels) around the pivot offset (pixels from the
    // rectangle's centre) at the pixels-per-unit.
    void GenerateQuad(const Rectf& rect, const Vector2f& pivotOffset, float pixelsPerUnit);
    // The mesh of the texture's opaque area inside the rectangle (or of the custom outline), with the
    // transform from positions to texture pixels; tightRect receives the outline's bounding rectangle in
    // the rectangle's pixels. Without any triangle (no texture, unreadable pixels, nothing opaque) the
    // full-rectangle quad is built instead.
    void GenerateMesh(const Rectf& rect, const Vector2f& pivotOffset, float pixelsPerUnit, const SpriteMeshSource& source,
                      Rectf& tightRect);
    // Recomputes texture coordinates from positions when they are dirty or forced and a texture resolves;
    // the UV lock bit skips a non-forced refresh, a forced one clears it.
    void UpdateUVs(bool force, const Vector2f& pivot, const Rectf& spriteRect);
    // What UpdateUVs hands the texture-coordinate pass for this texture.
    SpriteUVSource MakeUVSource(const Texture2D& texture, const Vector2f& pivot, const Rectf& spriteRect) const;

    void ReleaseBuffers();
    // Rebuilds the device buffers when they are dirty (main-thread device); nothing without a device.
    void UploadBuffers();
    const MeshBuffers& GetBuffers() const { return m_Buffers; }
    // Both dirty flags set (the mesh was replaced by a tiling job's output or any writer).
    void MarkChanged()
    {
        m_UVsDirty = true;
        m_BuffersDirty = true;
    }
    bool AreUVsDirty() const { return m_UVsDirty; }
    bool AreBuffersDirty() const { return m_BuffersDirty; }
    void SetUVsDirty(bool dirty) { m_UVsDirty = dirty; }

    uint32_t GetPackingRotation() const
    {
        return (settingsRaw & SpriteSettings::kPackingRotationMask) >> SpriteSettings::kPackingRotationShift;
    }

    // Null when the mesh passes the drawing checks: layout inside its bytes, 16-bit indices below the
    // vertex count, an index count that is a multiple of 3, sub-mesh ranges inside the index buffer;
    // else the reason.
    const char* FindMeshFault() const;

    static const char* GetTypeString() { return "SpriteRenderData"; }
    static constexpr bool kMayHoldReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    dynamic_array<SecondarySpriteTexture> secondaryTextures{kMemSprites};
    Rectf textureRect;
    Vector2f textureRectOffset{0.0f, 0.0f};
    Vector2f atlasRectOffset{-1.0f, -1.0f};
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    float downscaleMultiplier = 1.0f;
    uint32_t settingsRaw = 0;

private:
    // The stored version-1 mesh ("vertices", "indices") of converting reads.
    template <class TransferFunction> void TransferLegacyMesh(TransferFunction& transfer);

    SharedMeshData* m_SharedData = nullptr;
    GfxDevice* m_BufferDevice = nullptr; // the device the buffers were made on
    MeshBuffers m_Buffers;
    bool m_UVsDirty = true;
    bool m_BuffersDirty = true;
};
