#pragma once
// The per-renderer record of a particle geometry job: the render parameters the writers read, the copy
// of the renderer's settings, the mesh table, the particle snapshot, and the job's scratch arrays.
// Filled on the main thread by the renderer's job set-up, then read by one job on a worker thread.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleVertexStreams.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer/ParticleRenderSettings.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstddef>
#include <cstdint>
#include <limits>

class Mesh;
class VertexData;
struct SharedMeshData;
struct ParticleSystemModules;
struct ParticleSystemParticles;

// Bits of ParticleRenderParams::flags.
namespace ParticleRenderFlags
{
inline constexpr uint32_t kTilesXShift = 0; // 10 bits
inline constexpr uint32_t kTilesXMask = 0x3FFu;
inline constexpr uint32_t kTilesYShift = 10; // 9 bits
inline constexpr uint32_t kTilesYMask = 0x1FFu;
inline constexpr uint32_t kUVChannelMaskShift = 19; // 6 bits
inline constexpr uint32_t kUVChannelMask = 0x3Fu;
inline constexpr uint32_t kTextureSheetActive = 1u << 25;
inline constexpr uint32_t kFlipActive = 1u << 26;
inline constexpr uint32_t kLinearColors = 1u << 27;
inline constexpr uint32_t kShadowCasterPass = 1u << 28;
inline constexpr uint32_t kLocalAlignmentUsesMp = 1u << 29;
inline constexpr uint32_t kOrthographic = 1u << 30;
inline constexpr uint32_t kShapeAlignsToDirection = 1u << 31;
} // namespace ParticleRenderFlags

struct ParticleRenderParams
{
    Matrix4x4f worldToCamera;     // the camera matrix
    Matrix4x4f cameraToWorld;     // its inverse
    Matrix3x3f viewRotation;      // R: columns are the view coordinates of the world axes
    Vector3f cameraRight{1.0f, 0.0f, 0.0f};
    Vector3f cameraUp{0.0f, 1.0f, 0.0f};
    Vector3f cameraBack{0.0f, 0.0f, 1.0f};
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    Matrix4x4f particleToWorld;   // Mp: identity for world-space simulation
    Quaternionf systemRotation;
    Quaternionf cameraRotation;
    Vector4f depthRow;            // view depth of a particle p is depthRow . (p, 1)
    Vector3f cameraVelocity{0.0f, 0.0f, 0.0f}; // world space from the set-up, view space after preparation
    Vector3f quadAxisA{-1.0f, 0.0f, 0.0f};     // horizontal and vertical quads, view coordinates
    Vector3f quadAxisB{0.0f, 0.0f, 1.0f};
    Vector3f emitterScale{1.0f, 1.0f, 1.0f};   // S
    float minSlope = 0.0f;
    float minOffset = 0.0f;
    float maxSlope = 0.0f;
    float maxOffset = 0.0f;
    float nearClip = 0.0f;
    uint32_t frameCount = 1;
    float normalBlend = 1.0f; // weight of the corner normals
    uint32_t flags = (1u << ParticleRenderFlags::kTilesXShift) | (1u << ParticleRenderFlags::kTilesYShift);

    uint32_t TilesX() const { return (flags >> ParticleRenderFlags::kTilesXShift) & ParticleRenderFlags::kTilesXMask; }
    uint32_t TilesY() const { return (flags >> ParticleRenderFlags::kTilesYShift) & ParticleRenderFlags::kTilesYMask; }
    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
};

// The renderer's settings as the job sees them.
struct ParticleRendererSettingsCopy
{
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    ParticleSortMode sortMode = ParticleSortMode::None;
    ParticleRenderAlignment alignment = ParticleRenderAlignment::View;
    float normalDirection = 1.0f;
    float shadowBias = 0.0f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    Vector3f pivot{0.0f, 0.0f, 0.0f};
    Vector3f flip{0.0f, 0.0f, 0.0f};
    bool useCustomVertexStreams = false;
    bool allowRoll = true;
    uint8_t streams[kParticleStreamListBytes] = {0, 1, 3, 4, kParticleStreamEnd};
    uint32_t customStreamBytes = 0; // per particle: the stream bytes past position, normal, tangent and colour
    uint16_t meshUVSets = 0;        // texture-coordinate sets a mesh copy carries (at most four)
    uint32_t vertexStride = 0;
    Vector3f meshBoundsMin{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::infinity()};
    Vector3f meshBoundsMax{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    Mesh* meshes[4] = {nullptr, nullptr, nullptr, nullptr};
};

// One mesh as the mesh writers read it: its vertex block and triangle list. The record holds one
// reference on the shared data, so a mesh changed or destroyed while the job runs keeps its bytes.
struct ParticleMeshEntry
{
    int32_t indexFormat = 0; // of the source indices; 1: 32-bit, else 16-bit
    int32_t indexCount = 0;
    const uint8_t* indexData = nullptr;
    int32_t instanceCount = 0; // particles drawing this mesh, for instancing
    const VertexData* vertexData = nullptr;
    SharedMeshData* sharedData = nullptr;
};

// The meshes of mesh mode for one frame; mesh count 0 for quads. The totals are what the renderer
// reserved for the job: the writers never go past them.
struct ParticleMeshTable
{
    static constexpr int kMaxMeshes = 4;
    int32_t meshCount = 0;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    int32_t indexFormat = 0; // 1: 32-bit indices, else 16-bit
    uint32_t instanceStride = 0;
    bool instanced = false;
    ParticleMeshEntry meshes[kMaxMeshes];
};
// Drops the entries' shared-data references and empties the table; any thread.
void ReleaseParticleMeshTable(ParticleMeshTable& table);

// One draw position: the particle drawn there and its sort key.
struct ParticleDrawPair
{
    uint32_t index = 0;
    float key = 0.0f;
};
static_assert(sizeof(ParticleDrawPair) == 8, "draw-order pairs are 8 bytes");

// The per-call arrays of one particle job, sized for the count rounded up to four; one 16-byte aligned
// block ("TempJobAlloc"): colours, then frame values, then the draw order. Absent arrays are null.
struct ParticleJobScratch
{
    ParticleJobScratch(size_t particleCount, bool withFrameValues, bool withDrawOrder);
    ~ParticleJobScratch();
    ParticleJobScratch(const ParticleJobScratch&) = delete;
    ParticleJobScratch& operator=(const ParticleJobScratch&) = delete;

    size_t count = 0;
    size_t roundedCount = 0;
    ColorRGBA32* colors = nullptr;
    float* frameValues = nullptr;
    ParticleDrawPair* drawOrder = nullptr;

private:
    void* m_Block = nullptr;
};

struct ParticleGeometryJobData
{
    int32_t memLabel = 0;
    ParticleRenderParams params;
    ParticleMeshTable meshTable;
    ParticleRendererSettingsCopy settings;
    ParticleTextureSheetView textureSheet; // filled with the render parameters
    ParticleSystemParticles* particles = nullptr; // the snapshot; one reference held by the record
    ParticleSystemModules* modules = nullptr;     // the system's module data
};
