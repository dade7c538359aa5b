// The particle renderer's per-view job set-up: the render parameters and the settings copy the
// geometry job reads, filled on the main thread before the view's jobs are scheduled.
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleMeshWriters.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Shaders/ComputeBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

namespace
{
// The inverse of a camera matrix: its rows scaled to unit mean length, inverted through the adjugate
// when well conditioned, else by the general inverse.
Matrix4x4f InvertCameraMatrix(const Matrix4x4f& m)
{
    // The sum of all nine squares divided by three is the mean squared row length; a uniform scale
    // of 2 gives 12 / 3 = 4 and so k = 0.5.
    float sum = 0.0f;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            sum += m.Get(row, column) * m.Get(row, column);
    const float mean = sum / 3.0f;
    // A matrix with practically no scale gets k = 0, which makes the determinant below zero and
    // leads to the general inverse.
    const float k = mean < 1e-30f ? 0.0f : ReciprocalSqrtNewton(mean);
    Matrix3x3f scaled;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            scaled.Get(row, column) = m.Get(row, column) * k;
    Matrix3x3f inverse = scaled;
    const float determinant = scaled.Get(0, 0) * (scaled.Get(1, 1) * scaled.Get(2, 2) - scaled.Get(1, 2) * scaled.Get(2, 1)) -
                              scaled.Get(0, 1) * (scaled.Get(1, 0) * scaled.Get(2, 2) - scaled.Get(1, 2) * scaled.Get(2, 0)) +
                              scaled.Get(0, 2) * (scaled.Get(1, 0) * scaled.Get(2, 1) - scaled.Get(1, 1) * scaled.Get(2, 0));
    // The comparison is negated so that a NaN determinant also takes the general path. Because the
    // rows were scaled first, the threshold judges the shape of the matrix and not its overall
    // size.
    if (!(std::fabs(determinant) > 1e-6f) || !inverse.Invert())
    {
        Matrix4x4f general;
        InvertMatrix4x4Full(m, &general);
        return general;
    }
    Matrix4x4f result = Matrix4x4f::Identity;
    // The inverse of k times M is the inverse of M divided by k, so multiplying by k once more
    // gives the inverse of M itself.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.Get(row, column) = inverse.Get(row, column) * k;
    // The translation of the inverse is the negated original position taken through the inverted
    // axes, so the loop above has to fill them first.
    const Vector3f translation = -result.MultiplyVector3(m.GetPosition());
    result.SetColumn(3, Vector4f(translation.x, translation.y, translation.z, 1.0f));
    return result;
}

// The texture-sheet flip that systems stored before the renderer kept it: taken over once, the module's
// values then cleared.
bool TakeLegacySheetFlip(ParticleSystemModules& modules, float& x, float& y)
{
    UVModule& sheet = modules.uVModule;
    // One non-zero value is enough to take both over. Clearing them afterwards makes the next call
    // return false, so a flip set on the renderer later is not overwritten again.
    if (sheet.flipU == 0.0f && sheet.flipV == 0.0f)
        return false;
    x = sheet.flipU;
    y = sheet.flipV;
    sheet.flipU = 0.0f;
    sheet.flipV = 0.0f;
    return true;
}

// PrepareTextureSheet casts the module's frame array to sprite records, so a change to the size of
// SpriteFrameUV or to these offsets must stop the build.
static_assert(sizeof(ParticleSpriteRecord) == sizeof(SpriteFrameUV) &&
                  offsetof(SpriteFrameUV, uvMax) == 2 * sizeof(float) &&
                  offsetof(SpriteFrameUV, pivotOffset) == 4 * sizeof(float) &&
                  offsetof(SpriteFrameUV, size) == 6 * sizeof(float),
              "the writers read the module's sprite frames as sprite records");

// Keeps bits 0 to 5 of the module's channel mask; higher bits are dropped before the mask is
// shifted into the flags.
constexpr uint32_t kLowUVChannels = 0x3F;

// The texture sheet's grid and frame count for this renderer: the module's tiles when it is enabled,
// else one frame.
void PrepareTextureSheet(const ParticleSystemModules& modules, ParticleGeometryJobData& job)
{
    uint32_t tilesX = 1;
    uint32_t tilesY = 1;
    job.textureSheet = ParticleTextureSheetView{};
    ParticleRenderParams& params = job.params;
    // The fields are ORed in below, so the values of an earlier set-up have to be cleared first or
    // old and new bits would mix.
    params.flags &= ~((ParticleRenderFlags::kTilesXMask << ParticleRenderFlags::kTilesXShift) |
                      (ParticleRenderFlags::kTilesYMask << ParticleRenderFlags::kTilesYShift) |
                      (ParticleRenderFlags::kUVChannelMask << ParticleRenderFlags::kUVChannelMaskShift) |
                      ParticleRenderFlags::kTextureSheetActive);
    const UVModule& sheet = modules.uVModule;
    if (sheet.GetEnabled())
    {
        // The field's mask is also the largest count it can hold; clamping to it keeps a large
        // tile count from spilling into neighbouring flag bits.
        tilesX = std::min(static_cast<uint32_t>(sheet.tilesX), ParticleRenderFlags::kTilesXMask);
        tilesY = std::min(static_cast<uint32_t>(sheet.tilesY), ParticleRenderFlags::kTilesYMask);
        // The view gets the address of the module's own frames, so that array must stay unchanged
        // while a job reads it.
        if (sheet.mode == UVMode::Sprites)
            job.textureSheet = ParticleTextureSheetView{
                true, reinterpret_cast<const ParticleSpriteRecord*>(sheet.spriteFrames.data()),
                static_cast<uint32_t>(sheet.spriteFrames.size())};
        const uint32_t channels = static_cast<uint32_t>(sheet.uvChannelMask) & kLowUVChannels;
        params.flags |= channels << ParticleRenderFlags::kUVChannelMaskShift;
        // The sheet counts as active only when frames are wanted and at least one of the low
        // channels is to be animated.
        if (sheet.WantsFrameOutput() && channels != 0)
            params.flags |= ParticleRenderFlags::kTextureSheetActive;
    }
    params.flags |= (tilesX << ParticleRenderFlags::kTilesXShift) | (tilesY << ParticleRenderFlags::kTilesYShift);
    // A grid of 4 by 2 tiles gives 8 frames; in sprite mode the count is the length of the sprite
    // list, which may be zero.
    params.frameCount = job.textureSheet.spriteMode ? job.textureSheet.spriteCount : tilesX * tilesY;
}
} // namespace

// Changes to the system itself come first, then the settings copy, then the parameters derived
// from the view and that copy. PrepareMeshInstancing later reads both the streams and the sheet
// flags, so this has to run before it.
void ParticleSystemRenderer::SetupJobParameters(ParticleSystem& system, const RendererTypeVisibilityView& view,
                                                const ParticleSystemParticles& particles, ParticleGeometryJobData& job,
                                                bool shadowPass)
{
    ParticleSystemModules& modules = system.GetModules();
    if (m_RenderMode == ParticleRenderMode::Mesh)
        system.GetParticles().EnableMeshIndex();
    float flipX = 0.0f;
    float flipY = 0.0f;
    // The old flip is moved into m_Flip before the settings are copied, so the view being set up
    // already uses it.
    if (TakeLegacySheetFlip(modules, flipX, flipY))
    {
        m_Flip.x = flipX;
        m_Flip.y = flipY;
        system.SyncJobs(false);
    }

    ParticleRendererSettingsCopy& settings = job.settings;
    settings.renderMode = m_RenderMode;
    settings.sortMode = m_SortMode;
    settings.alignment = m_RenderAlignment;
    settings.normalDirection = m_NormalDirection;
    settings.shadowBias = m_ShadowBias;
    settings.cameraVelocityScale = m_CameraVelocityScale;
    settings.velocityScale = m_VelocityScale;
    settings.lengthScale = m_LengthScale;
    settings.pivot = m_Pivot;
    settings.flip = m_Flip;
    settings.useCustomVertexStreams = m_UseCustomVertexStreams;
    settings.allowRoll = m_AllowRoll;
    std::copy(std::begin(m_EffectiveStreams), std::end(m_EffectiveStreams), settings.streams);
    settings.customStreamBytes = m_ExtraStride;
    settings.meshUVSets = m_UVStreamCount;
    settings.vertexStride = m_VertexStride;
    settings.meshBoundsMin = m_MeshBoundsMin;
    settings.meshBoundsMax = m_MeshBoundsMax;
    std::copy(std::begin(m_UsableMeshes), std::end(m_UsableMeshes), settings.meshes);
    // Only the copy is overridden: m_RenderAlignment keeps the renderer's own choice, which
    // applies again as soon as the shape module no longer aligns particles.
    if (modules.shapeModule.GetEnabled() && modules.shapeModule.alignToDirection)
        settings.alignment = ParticleRenderAlignment::Local;

    const ParticleSystemReadOnlyState& systemSettings = system.GetSettings();
    const ParticleSystemState& state = system.GetState();
    const bool worldSpace =
        systemSettings.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    ParticleRenderParams& params = job.params;
    // Particles simulated in world space need no further transform; all others go through the
    // system's matrix.
    params.particleToWorld = worldSpace ? Matrix4x4f::Identity : state.localToWorld;
    params.worldToCamera = view.worldToCameraMatrix;
    params.cameraToWorld = InvertCameraMatrix(view.worldToCameraMatrix);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            params.viewRotation.Get(row, column) = view.worldToCameraMatrix.Get(row, column);
    params.cameraRight = params.cameraToWorld.GetAxis(0);
    params.cameraUp = params.cameraToWorld.GetAxis(1);
    params.cameraBack = params.cameraToWorld.GetAxis(2);
    params.cameraPosition = params.cameraToWorld.GetPosition();
    // Only the third row of the combined matrix is kept: its dot product with (x, y, z, 1) is a
    // particle's view-space z, without a full matrix multiplication per particle.
    Matrix4x4f depth = view.worldToCameraMatrix;
    depth *= params.particleToWorld;
    params.depthRow = Vector4f(depth.Get(2, 0), depth.Get(2, 1), depth.Get(2, 2), depth.Get(2, 3));
    params.systemRotation = state.emitterRotation;
    params.cameraRotation = view.rotation;
    params.cameraVelocity = view.velocity;
    params.emitterScale = state.emitterScale;
    params.nearClip = view.nearClip;

    // Of the previous flags only the tile counts survive; the rest are rebuilt, so that a shadow
    // pass, for example, leaves nothing behind for the next view.
    uint32_t flags = params.flags & ((ParticleRenderFlags::kTilesXMask << ParticleRenderFlags::kTilesXShift) |
                                     (ParticleRenderFlags::kTilesYMask << ParticleRenderFlags::kTilesYShift));
    if (m_Flip.x != 0.0f || m_Flip.y != 0.0f)
        flags |= ParticleRenderFlags::kFlipActive;
    if (shadowPass)
        flags |= ParticleRenderFlags::kShadowCasterPass;
    if (view.orthographic != 0)
        flags |= ParticleRenderFlags::kOrthographic;
    // Tests the copied alignment and not the member, so the Local alignment forced by the shape
    // module counts here too.
    if (settings.alignment == ParticleRenderAlignment::Local && !worldSpace &&
        systemSettings.scalingMode == static_cast<int32_t>(ParticleSystemScalingMode::Hierarchy))
        flags |= ParticleRenderFlags::kLocalAlignmentUsesMp;
    if (modules.shapeModule.GetEnabled() && modules.shapeModule.alignToDirection)
        flags |= ParticleRenderFlags::kShapeAlignsToDirection;
    params.flags = flags;
    (void)particles;

    // Both pairs start at zero and one is filled below: orthographic views use the offsets,
    // perspective views the slopes.
    params.minSlope = params.minOffset = params.maxSlope = params.maxOffset = 0.0f;
    // The floor of 1e-5 keeps the two divisions finite when the emitter is scaled to zero or has a
    // negative x scale.
    const float scaleX = std::max(params.emitterScale.x, 1e-5f);
    const float m = m_MinParticleSize / scaleX;
    const float maxSize = m_MaxParticleSize / scaleX;
    const float width = view.farPlaneWidth;
    if (view.orthographic != 0)
    {
        // An orthographic view has the same width at every depth, so the limit is constant: 0.5 of
        // a width of 20 is 10.
        params.minOffset = m * width;
        params.maxOffset = maxSize * width;
    }
    else
    {
        // The limit grows with distance. For a size of 0.5, a far width of 100 and a far clip of
        // 50 the slope is -1, which at a view z of -50 gives 50, half the far width.
        params.minSlope = m * -width / view.farClip;
        params.maxSlope = maxSize * -width / view.farClip;
    }
    auto finiteOr = [](float& value, float fallback) {
        if (!std::isfinite(value))
            value = fallback;
    };
    // A far clip of zero, for instance, can give infinity or NaN. The minimum terms then fall back
    // to 0 and the maximum terms to -1.
    finiteOr(params.minSlope, 0.0f);
    finiteOr(params.minOffset, 0.0f);
    finiteOr(params.maxSlope, -1.0f);
    finiteOr(params.maxOffset, -1.0f);
    // Has to follow the assignment of params.flags, which would otherwise wipe the channel mask
    // and the active bit set here.
    PrepareTextureSheet(modules, job);
}

// Returns false when the merged geometry needs 32-bit indices and the device has none. The
// instanced path returns true regardless, since there each mesh is drawn from its own buffers.
bool ParticleSystemRenderer::PrepareMeshJobData(ParticleGeometryJobData& job)
{
    constexpr uint64_t kVerticesOf16BitIndices = 65536;
    ReleaseParticleMeshTable(job.meshTable);
    ParticleMeshTable& table = job.meshTable;
    const bool device32 = GetGraphicsCaps().m_Has32BitIndexBuffer;
    const ParticleSystemParticles* particles = job.particles;
    const uint64_t particleCount = particles != nullptr ? particles->Count() : 0;
    bool index32 = false;
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        const Mesh* mesh = m_UsableMeshes[i];
        // The first missing or empty mesh ends the list, so the table has no gaps and meshes after
        // it are not used.
        if (mesh == nullptr || mesh->GetVertexCount() == 0)
            break;
        ParticleMeshEntry& entry = table.meshes[i];
        // The entry's vertex pointer, and the index pointer of an unconverted mesh, lead into this
        // shared data, so the reference must be held for as long as the table is in use.
        entry.sharedData = mesh->AcquireSharedMeshData();
        entry.vertexData = &entry.sharedData->m_VertexData;
        // A converted list holds 32-bit indices.
        const dynamic_array<uint32_t>& converted = m_ConvertedIndices[i];
        if (!converted.empty())
        {
            entry.indexFormat = 1;
            // These indices belong to the renderer and not to the shared mesh data, so the
            // converted list must not change while a job reads the entry.
            entry.indexData = reinterpret_cast<const uint8_t*>(converted.data());
            entry.indexCount = static_cast<int32_t>(converted.size());
        }
        else
        {
            entry.indexFormat = entry.sharedData->m_IndexFormat == IndexFormat::UInt32 ? 1 : 0;
            entry.indexData = entry.sharedData->m_IndexBuffer.data();
            entry.indexCount = static_cast<int32_t>(entry.sharedData->GetIndexCount());
        }
        table.meshCount = i + 1;
        index32 = index32 || entry.indexFormat == 1;
        // Each mesh is tested as if it took every particle: 1000 vertices stay at 16 bits with 65
        // particles and go to 32 bits with 66. Without device support this test is skipped and
        // CountMeshVertices cuts the particles off instead.
        index32 = index32 || (device32 && static_cast<uint64_t>(mesh->GetVertexCount()) * particleCount >=
                                              kVerticesOf16BitIndices);
    }
    // One format serves the whole table, so a single mesh that needs 32-bit indices widens them
    // for all.
    table.indexFormat = index32 ? 1 : 0;
    if (table.meshCount == 0 || particles == nullptr)
        return !index32 || device32;
    if (UsesMeshInstancing())
    {
        PrepareMeshInstancing(job);
        return true;
    }
    CountMeshVertices(job, device32);
    return !index32 || device32;
}

// Adds up whole particles in order and stops at the first that no longer fits, so the totals never
// include part of a mesh. Needs job.particles and at least one table entry.
void ParticleSystemRenderer::CountMeshVertices(ParticleGeometryJobData& job, bool device32) const
{
    ParticleMeshTable& table = job.meshTable;
    const ParticleSystemParticles& particles = *job.particles;
    const uint64_t limit = device32 ? 4294967295ull : 65535ull;
    uint64_t vertices = 0;
    uint64_t indices = 0;
    size_t counted = 0;
    const size_t count = particles.Count();
    for (; counted < count; ++counted)
    {
        const uint32_t mesh = table.meshCount == 1 ? 0 : SelectMeshIndex(static_cast<uint32_t>(table.meshCount), particles, counted);
        const ParticleMeshEntry& entry = table.meshes[mesh];
        const uint64_t n = entry.vertexData->GetVertexCount();
        // With 16-bit indices and 1000 vertices per mesh, 65 particles give 65000 and the next
        // would give 66000, so counting ends there. The 64-bit sums cannot wrap before the test.
        if (vertices + n >= limit)
            break;
        vertices += n;
        // A negative index count adds nothing; cast directly it would become a huge unsigned
        // number.
        indices += static_cast<uint64_t>(std::max(entry.indexCount, 0));
    }
    if (counted < count && counted > 0)
    {
        // The estimate assumes the first mesh for every particle. With meshes of different sizes
        // that could fall below the limit, so it is raised to at least one above it to keep the
        // message consistent.
        const uint64_t estimate = std::max<uint64_t>(
            static_cast<uint64_t>(table.meshes[0].vertexData->GetVertexCount()) * count, limit + 1);
        LogWithMode(kModeWarning,
                    Format("Mesh particle system has too many vertices - some particles will be ignored (%zu exceeds limit of %d)",
                           static_cast<size_t>(estimate), static_cast<int>(std::min<uint64_t>(limit, 0x7FFFFFFF)))
                        .c_str(),
                    kLogSource, 0, GetInstanceID());
    }
    table.vertexTotal = static_cast<uint32_t>(vertices);
    table.indexTotal = static_cast<uint32_t>(std::min<uint64_t>(indices, 0xFFFFFFFFu));
}

// Counts the instances per mesh, fits the instance buffer to them and then fills the render data
// that the nodes copy. The table and the job settings must already be filled.
void ParticleSystemRenderer::PrepareMeshInstancing(ParticleGeometryJobData& job)
{
    ParticleMeshTable& table = job.meshTable;
    table.instanced = true;
    const ParticleSystemParticles& particles = *job.particles;
    // A single mesh takes all particles; otherwise they are tallied by the same selection as in
    // CountMeshVertices. DrawInstancedMeshes adds these counts up to find where each mesh's
    // records start.
    if (table.meshCount == 1)
        table.meshes[0].instanceCount = static_cast<int32_t>(particles.Count());
    else
        for (size_t i = 0; i < particles.Count(); ++i)
            ++table.meshes[SelectMeshIndex(static_cast<uint32_t>(table.meshCount), particles, i)].instanceCount;
    table.instanceStride = ParticleMeshInstanceBytes(job.settings.streams);
    bool hasColor = false;
    // The stream list ends at the end marker, or at the array's full length when there is none.
    for (size_t i = 0; i < kMaxParticleStreams && job.settings.streams[i] != kParticleStreamEnd; ++i)
        hasColor = hasColor || job.settings.streams[i] == static_cast<uint8_t>(ParticleSystemVertexStream::Color);
    constexpr uint32_t kTransformBytes = 48;
    const uint32_t fixed = kTransformBytes + (hasColor ? 4u : 0u);
    // Replaces the value SetupJobParameters copied, as an instance record is laid out differently
    // from a vertex. A stride of 68 with colour leaves 68 - 52 = 16 bytes; the comparison keeps a
    // smaller stride from wrapping around.
    job.settings.customStreamBytes = table.instanceStride > fixed ? table.instanceStride - fixed : 0;

    constexpr uint64_t kInstanceGranule = 32;
    const uint64_t count = particles.Count();
    // A buffer that is large enough and has the right stride is kept, even when far fewer
    // particles remain, because replacing it waits for the render thread.
    if (m_InstanceBuffer == nullptr || m_InstanceBuffer->GetCount() < count ||
        m_InstanceBuffer->GetStride() != table.instanceStride)
    {
        ReleaseInstanceBuffer();
        // Rounded up to whole blocks of 32, so 33 particles get 64 elements and a slowly growing
        // system does not need a new buffer each time.
        const uint64_t elements = (count + kInstanceGranule - 1) / kInstanceGranule * kInstanceGranule;
        // Dynamic: the instance job maps it for writing every view.
        m_InstanceBuffer = QUARN_NEW_ARGS(ComputeBuffer, kMemRenderer, elements, table.instanceStride,
                                          kComputeBufferStructured, kGfxBufferModeDynamic);
        m_InstanceBuffer->CreateGpuBuffer();
    }

    // Each mesh draws its instances from its own device buffers: taken now, on the main thread, so that
    // drawing never touches the mesh.
    ReleaseMeshDraws();
    m_RenderData.instanceBuffer = m_InstanceBuffer->GetBufferID();
    // Without a device the records stay empty. The instance counts are copied here, so the tally
    // above has to be complete.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        for (int k = 0; k < table.meshCount && k < ParticleMeshTable::kMaxMeshes; ++k)
            if (m_UsableMeshes[k] != nullptr)
                m_RenderData.meshDraws[k] = {MeshRenderingData::Create(*device, *m_UsableMeshes[k], kMemRenderer),
                                             table.meshes[k].instanceCount};

    // The first mesh decides for all of them whether mesh colours and the first texture coordinate
    // are used, as the shader gets one value for the whole draw.
    const VertexData& mesh0 = table.meshes[0].sharedData->m_VertexData;
    m_RenderData.useMeshColors = mesh0.HasChannel(VertexAttribute::Color);
    // From here on PrepareRenderNode waits on the instance job's fence and hands mesh references
    // to its nodes.
    m_RenderData.instanced = true;
    const ParticleRenderParams& params = job.params;
    if (params.Has(ParticleRenderFlags::kTextureSheetActive))
    {
        const uint32_t mask = (params.flags >> ParticleRenderFlags::kUVChannelMaskShift) & ParticleRenderFlags::kUVChannelMask;
        // The shift is on only when bit 0 of the channel mask is set and the mesh has a first
        // texture coordinate. A 4 by 2 sheet then gives (1, 4, 0.25, 0.5).
        const float shift = (mask & 1u) != 0 && mesh0.HasChannel(VertexAttribute::UV0) ? 1.0f : 0.0f;
        // A tile count of zero is treated as one, which keeps the reciprocals finite.
        const float tilesX = static_cast<float>(std::max(params.TilesX(), 1u));
        const float tilesY = static_cast<float>(std::max(params.TilesY(), 1u));
        m_RenderData.uvShiftData = Vector4f(shift, tilesX, 1.0f / tilesX, 1.0f / tilesY);
    }
    else
        m_RenderData.uvShiftData = Vector4f(0.0f, 1.0f, 1.0f, 1.0f);
}

// Blocks the calling thread until the fence has passed, then deletes the buffer. The pointer is
// cleared so that a further call, such as the destructor's, finds nothing to do.
void ParticleSystemRenderer::ReleaseInstanceBuffer()
{
    if (m_InstanceBuffer == nullptr)
        return;
    // The render thread may still read the old buffer: it is done once the fence has passed.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->WaitOnCPUFence(device->InsertCPUFence());
    QUARN_DELETE(m_InstanceBuffer, kMemRenderer);
    m_InstanceBuffer = nullptr;
}

// Gives back the one reference each record holds and empties the record, so calling it twice does
// not release a mesh twice.
void ParticleSystemRenderer::ReleaseMeshDraws()
{
    for (ParticleMeshDrawRecord& record : m_RenderData.meshDraws)
    {
        if (record.mesh != nullptr)
            record.mesh->Release();
        record = ParticleMeshDrawRecord{};
    }
}

// Nodes still in a queue keep their meshes alive through their own references; the instance buffer
// has no such count and relies on the wait in ReleaseInstanceBuffer.
ParticleSystemRenderer::~ParticleSystemRenderer()
{
    ReleaseMeshDraws();
    ReleaseInstanceBuffer();
}
