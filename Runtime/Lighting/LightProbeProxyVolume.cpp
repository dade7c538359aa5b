/*
 * Samples the scene's light probes on a regular grid inside a box and stores the blended spherical
 * harmonics and occlusion in 3D textures for shaders. UpdateVolume drives the work: it settles the
 * box, derives the grid resolution from it, then rebuilds the textures if the volume is dirty,
 * refreshes every frame, or realtime data has appeared or gone. Parallel jobs fill the texels,
 * each job taking its own run of cells. FillShaderRecord later describes the box and textures for
 * the shader, using the same cell extent as the jobs so that lookups land on the sampled
 * positions. Textures and the transform are held by instance ID and looked up at each use.
 */
#include "Runtime/Lighting/LightProbeProxyVolume.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/Math/MatrixOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace LightProbeProxyVolumeCpp
{
constexpr int32_t kFormatFloatRGBA = 52; // R32G32B32A32_SFloat
constexpr uint32_t kHideAndDontSave = 61;
constexpr uint32_t kUseProxyVolume = 2;
constexpr float kMinimumSquaredExtent = 1.1920929e-7f;
constexpr int32_t kSHCoefficients = 9;
constexpr int32_t kSHChannels = 3;
// 27 floats per probe, stored channel by channel: nine coefficients for the first colour, then
// nine for each of the next two. WriteCell's stride depends on this layout.
constexpr int32_t kFloatsPerProbe = kSHCoefficients * kSHChannels;

// The renderers whose bounds and probes the volume stands for: in the volume's hierarchy, on active
// game objects, using the proxy volume for their probes.
void CollectCountingRenderers(Transform& root, std::vector<BaseRenderer*>& out)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    for (size_t i = 0; i < scene->GetNodeCount(); ++i)
    {
        BaseRenderer* renderer = scene->GetNode(static_cast<int32_t>(i)).renderer;
        if (renderer == nullptr)
            continue;
        // Matches are appended, so the caller passes an empty vector.
        Transform* transform = renderer->GetRendererTransform();
        GameObject* gameObject = renderer->GetRendererGameObject();
        const uint32_t usage = (renderer->GetDataBlock().rendererFlags & RendererFlags::kLightProbeUsageMask) >>
                               RendererFlags::kLightProbeUsageShift;
        if (transform != nullptr && gameObject != nullptr && gameObject->IsActive() && usage == kUseProxyVolume &&
            transform->IsChildOrSameTransform(root))
            out.push_back(renderer);
    }
}

// Tests the squared length of the half size, so a box flat on one axis still counts while a
// point-like one does not. A half size of (0.0003, 0, 0) gives 9e-8 and is rejected; (0.0004, 0,
// 0) gives 1.6e-7 and passes.
bool Contributes(const AABB& box)
{
    return Dot(box.m_Extent, box.m_Extent) > kMinimumSquaredExtent;
}

void Encapsulate(MinMaxAABB& box, const Vector3f& p)
{
    box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
}

// Exact comparison without tolerance: the smallest movement counts as a change, and a NaN never
// equals itself, so it counts as one too.
bool SamePoint(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Relies on a new MinMaxAABB starting inverted, with min above max. Testing x alone is enough
// because Encapsulate updates the three axes together.
bool IsEmpty(const MinMaxAABB& box)
{
    return box.m_Min.x > box.m_Max.x;
}

// The counting renderers' world boxes in the volume's local space (their eight corners each).
MinMaxAABB LocalBoundsOf(const std::vector<BaseRenderer*>& renderers, const Matrix4x4f& worldToLocal)
{
    MinMaxAABB box;
    for (BaseRenderer* renderer : renderers)
    {
        const AABB& world = renderer->GetWorldBounds();
        if (!Contributes(world))
            continue;
        // Under rotation the min and max corners alone would not enclose the box, so each corner
        // is transformed. Bits 0, 1 and 2 of the index pick the sign on x, y and z: corner 5
        // (binary 101) is +x, -y, +z.
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f sign((corner & 1) != 0 ? 1.0f : -1.0f, (corner & 2) != 0 ? 1.0f : -1.0f,
                                (corner & 4) != 0 ? 1.0f : -1.0f);
            Encapsulate(box, worldToLocal.MultiplyPoint3(world.m_Center + Scale(world.m_Extent, sign)));
        }
    }
    return box;
}

// Input shared by the jobs of one refresh, which only read it and write to the pixel buffers it
// points at. It lives on the stack of ComputeCoefficients, so that method must wait for the jobs
// before returning.
struct CoefficientJob
{
    const LightProbeSceneData* probes = nullptr;
    int32_t resolution[3] = {1, 1, 1};
    Vector3f center, cellExtent;
    Matrix4x4f cellToWorld;
    int32_t startTetrahedron = -1;
    uint32_t cellCount = 0;
    float* combined = nullptr;
    // Null when there is no realtime texture to fill; the combined buffer is required.
    float* realtime = nullptr;
};

// The planes lie side by side along x, so a row is one grid width per plane and a texel is four
// floats. With four planes and a 4x2x2 grid, plane 1 at x 2, y 1, z 0 is texel 1 * 16 + 4 + 2 =
// 22, starting at float 88. Different cells map to different texels, which lets jobs write without
// locking.
void WriteTexel(float* pixels, const int32_t resolution[3], int32_t plane, int32_t x, int32_t y, int32_t z,
                const Vector4f& value)
{
    const int32_t width = kProxyVolumeTexturePlanes * resolution[0];
    const size_t at = ((static_cast<size_t>(z) * resolution[1] + y) * width + plane * resolution[0] + x) * 4;
    pixels[at + 0] = value.x;
    pixels[at + 1] = value.y;
    pixels[at + 2] = value.z;
    pixels[at + 3] = value.w;
}

// Weighted sum of the 27 floats of the tetrahedron's four probes. Missing coefficients or an
// invalid tetrahedron give zeros, so the caller can add baked and realtime results without
// checking which exist.
void BlendProbes(const LightProbeSceneData& probes, const float* coefficients, int32_t tetrahedron,
                 const float weights[4], float out[kFloatsPerProbe])
{
    std::fill(out, out + kFloatsPerProbe, 0.0f);
    if (coefficients == nullptr || tetrahedron < 0 || tetrahedron >= probes.tetrahedronCount)
        return;
    const LightProbeTetrahedron& cell = probes.tetrahedra[tetrahedron];
    for (int k = 0; k < 4; ++k)
    {
        const int32_t probe = cell.probes[k];
        // A corner index outside the probe array is skipped before it is used for reading; the
        // remaining weights are not rescaled.
        if (probe < 0 || probe >= probes.probeCount || weights[k] == 0.0f)
            continue;
        for (int i = 0; i < kFloatsPerProbe; ++i)
            out[i] += weights[k] * coefficients[static_cast<size_t>(probe) * kFloatsPerProbe + i];
    }
}

// Blends occlusion per channel rather than per light slot, since each probe names the channel its
// four entries belong to. Without occlusion data or a valid tetrahedron the result is 1
// everywhere, meaning unoccluded.
Vector4f BlendOcclusion(const LightProbeSceneData& probes, int32_t tetrahedron, const float weights[4])
{
    if (probes.occlusion == nullptr || tetrahedron < 0 || tetrahedron >= probes.tetrahedronCount)
        return Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    float channels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool contributed[4] = {false, false, false, false};
    const LightProbeTetrahedron& cell = probes.tetrahedra[tetrahedron];
    for (int k = 0; k < 4; ++k)
    {
        const int32_t probe = cell.probes[k];
        if (probe < 0 || probe >= probes.probeCount)
            continue;
        const LightProbeOcclusion& occlusion = probes.occlusion[probe];
        for (int light = 0; light < 4; ++light)
        {
            const int8_t channel = occlusion.channel[light];
            if (channel < 0 || channel > 3)
                continue;
            channels[channel] += weights[k] * occlusion.occlusion[light];
            // Tracked separately because a sum of 0 can be a real, fully occluded result. If two
            // probes weighted 0.5 hold 1.0 and 0.4 for channel 2, that channel becomes 0.7 and the
            // three untouched ones become 1.
            contributed[channel] = true;
        }
    }
    for (int c = 0; c < 4; ++c)
        if (!contributed[c])
            channels[c] = 1.0f;
    return Vector4f(channels[0], channels[1], channels[2], channels[3]);
}

// Planes 0 to 2 take one colour channel each and plane 3 takes the occlusion, so the texture needs
// at least four planes.
void WriteCell(const CoefficientJob& job, float* pixels, const float sh[kFloatsPerProbe], const Vector4f& occlusion,
               int32_t x, int32_t y, int32_t z)
{
    for (int channel = 0; channel < kSHChannels; ++channel)
        WriteTexel(pixels, job.resolution, channel, x, y, z, PackProxyVolumeTexel(sh + channel * kSHCoefficients));
    WriteTexel(pixels, job.resolution, 3, x, y, z, occlusion);
}

// Job i: cells 64 i .. 64 i + 63 in cell order (z outermost, then y, then x).
void RunCoefficientJob(void* userData, unsigned jobIndex)
{
    const CoefficientJob& job = *static_cast<const CoefficientJob*>(userData);
    const LightProbeSceneData& probes = *job.probes;
    // A local copy, updated by the weight lookup from cell to cell. Neighbouring cells are close
    // together, so the previous tetrahedron is a good start for the next search, and no job
    // depends on another's progress.
    int32_t tetrahedron = job.startTetrahedron;
    const uint32_t first = jobIndex * kProxyVolumeCellsPerJob;
    // The last job may have fewer cells than the others, so its end is cut to the cell count.
    const uint32_t last = std::min(first + kProxyVolumeCellsPerJob, job.cellCount);
    const int32_t rx = job.resolution[0], ry = job.resolution[1];
    for (uint32_t cell = first; cell < last; ++cell)
    {
        // Undoes the index z * rx * ry + y * rx + x. On a 4x2x2 grid, cell 13 gives x = 13 % 4 =
        // 1, y = 3 % 2 = 1 and z = 13 / 8 = 1.
        const int32_t x = static_cast<int32_t>(cell) % rx;
        const int32_t y = static_cast<int32_t>(cell) / rx % ry;
        const int32_t z = static_cast<int32_t>(cell) / (rx * ry);
        // Cell positions are in the box's own space, while the probes are looked up in world
        // space.
        const Vector3f position = job.cellToWorld.MultiplyPoint3(
            ProxyVolumeCellPosition(job.center, job.cellExtent, job.resolution, x, y, z));
        float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        GetLightProbeInterpolationWeights(probes, position, tetrahedron, weights);
        const Vector4f occlusion = BlendOcclusion(probes, tetrahedron, weights);
        float baked[kFloatsPerProbe], realtime[kFloatsPerProbe], combined[kFloatsPerProbe];
        BlendProbes(probes, probes.bakedCoefficients, tetrahedron, weights, baked);
        BlendProbes(probes, probes.realtimeCoefficients, tetrahedron, weights, realtime);
        // The combined texture carries baked plus realtime light; the realtime part is also
        // written on its own when a texture for it exists.
        for (int i = 0; i < kFloatsPerProbe; ++i)
            combined[i] = baked[i] + realtime[i];
        WriteCell(job, job.combined, combined, occlusion, x, y, z);
        if (job.realtime != nullptr)
            WriteCell(job, job.realtime, realtime, occlusion, x, y, z);
    }
}

// Gives null for an ID whose object is gone or is not a Texture3D, so a texture destroyed
// elsewhere reads as missing instead of leaving a dangling pointer.
Texture3D* Resolve(int32_t instanceID)
{
    return dynamic_cast<Texture3D*>(FindLiveObject(instanceID));
}

// A missing texture also fails the test, so MakeTextures handles "absent" and "wrong size" in the
// same way.
bool HasSize(int32_t instanceID, const int32_t resolution[3])
{
    const Texture3D* texture = Resolve(instanceID);
    return texture != nullptr && texture->GetDataWidth() == kProxyVolumeTexturePlanes * resolution[0] &&
           texture->GetDataHeight() == resolution[1] && texture->GetElementCount() == resolution[2];
}

void DestroyPair(int32_t pair[2])
{
    for (int i = 0; i < 2; ++i)
    {
        if (Texture3D* texture = Resolve(pair[i]))
            DestroySingleObject(texture);
        pair[i] = 0;
    }
}

// Replaces both textures or ends with none: if either fails to allocate, the pair is cleared to
// zero IDs. The old pair is destroyed first, so earlier contents are lost even when the new
// allocation fails.
void MakePair(int32_t pair[2], const int32_t resolution[3], const char* name)
{
    DestroyPair(pair);
    for (int i = 0; i < 2; ++i)
    {
        Texture3D* texture = Object::Produce<Texture3D>();
        texture->Reset();
        texture->SetHideFlags(kHideAndDontSave);
        if (!texture->InitTexture(kProxyVolumeTexturePlanes * resolution[0], resolution[1], resolution[2],
                                  kFormatFloatRGBA, 0, 1))
        {
            // The texture reported why; without storage the volume keeps no textures.
            DestroySingleObject(texture);
            // The failed texture's ID was not yet stored in the pair, so it needed its own destroy
            // call; this one removes a first texture that had succeeded.
            DestroyPair(pair);
            return;
        }
        // Every refresh writes the coefficients into the texture's own pixels, so they stay after upload.
        texture->SetIsReadable(true);
        texture->SetName(name);
        texture->SetFilterMode(1);
        texture->SetAnisoLevel(0);
        texture->SetWrapMode(1);
        // Stored only after setup succeeds, so the pair does not refer to a texture without
        // storage.
        pair[i] = texture->GetInstanceID();
    }
}
} // namespace LightProbeProxyVolumeCpp

// Finds the first power of two not below n, then picks the closer of it and its half; ties go up.
// 5 gives 4, 3 gives 4, 6 gives 8, and both 0 and 1 give 1. The shift needs n to be at most 2^31,
// which the caller's cap ensures.
uint32_t RoundToNearestPowerOfTwo(uint32_t n)
{
    uint32_t power = 1;
    while (power < n)
        power <<= 1;
    const uint32_t half = power / 2;
    return half > 0 && n - half < power - n ? half : power;
}

// Automatic mode turns size times density into a cell count and rounds it to a power of two: size
// 10 at density 0.5 gives 5, which becomes 4. Custom mode takes the configured count without that
// rounding. Each axis ends between 1 and kProxyVolumeMaxResolution.
void ComputeProxyVolumeResolution(const Vector3f& boxSize, const LightProbeProxyVolumeSettings& settings,
                                  int32_t resolution[3])
{
    const float size[3] = {boxSize.x, boxSize.y, boxSize.z};
    const float density = std::clamp(settings.probeDensity, 0.01f, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
    {
        uint32_t n = 0;
        if (settings.resolutionMode == ProxyVolumeResolutionMode::Automatic)
        {
            const float cells = std::floor(size[axis] * density + 0.5f);
            // Capping at 1e9 before the conversion keeps a huge or infinite size within uint32_t
            // range and below the limit of the rounding loop. A NaN fails the comparison and
            // becomes 0, hence one cell.
            n = RoundToNearestPowerOfTwo(cells > 0.0f ? static_cast<uint32_t>(std::min(cells, 1.0e9f)) : 0u);
        }
        else
            n = static_cast<uint32_t>(settings.customResolution[axis]);
        // Compared unsigned: 0 and 1 (and a negative custom value's large one) as the rules say.
        if (n < 2)
            n = 1;
        resolution[axis] = static_cast<int32_t>(std::min<uint32_t>(n, kProxyVolumeMaxResolution));
    }
}

// In corner mode the box is widened so that the outermost cell centres fall on the original faces.
// For half size 3 and 4 cells, 3 * 4 / 3 = 4, and the centres around 0 are -3, -1, 1 and 3. An
// axis with a single cell stays as it is, which also avoids dividing by zero.
Vector3f ProxyVolumeCellExtent(const Vector3f& extent, const int32_t resolution[3], ProxyVolumeProbePositionMode mode)
{
    if (mode != ProxyVolumeProbePositionMode::CellCorner)
        return extent;
    auto scale = [](float e, int32_t r) { return r > 1 ? e * static_cast<float>(r) / static_cast<float>(r - 1) : e; };
    return Vector3f(scale(extent.x, resolution[0]), scale(extent.y, resolution[1]), scale(extent.z, resolution[2]));
}

// Returns the centre of a cell in the box's space, the half size being the one from
// ProxyVolumeCellExtent. With centre 0, half size 3 and 4 cells, the positions are -2.25, -0.75,
// 0.75 and 2.25.
Vector3f ProxyVolumeCellPosition(const Vector3f& center, const Vector3f& cellExtent, const int32_t resolution[3],
                                 int32_t x, int32_t y, int32_t z)
{
    auto along = [](float c, float e, int32_t r, int32_t i) {
        return c - e + (static_cast<float>(i) + 0.5f) * 2.0f * e / static_cast<float>(r);
    };
    return Vector3f(along(center.x, cellExtent.x, resolution[0], x), along(center.y, cellExtent.y, resolution[1], y),
                    along(center.z, cellExtent.z, resolution[2], z));
}

// Rounds up so that a partly filled last batch still gets a job; zero cells need none.
uint32_t GetProxyVolumeJobCount(uint32_t cellCount)
{
    return (cellCount + kProxyVolumeCellsPerJob - 1) / kProxyVolumeCellsPerJob;
}

// Packs one colour channel into a texel: the three linear coefficients in xyz and the constant
// term less s[6] in w. The coefficients at 4, 5, 7 and 8 do not reach the texture.
Vector4f PackProxyVolumeTexel(const float s[9])
{
    return Vector4f(s[3], s[1], s[2], s[0] - s[6]);
}

LightProbeProxyVolume::LightProbeProxyVolume(Transform& transform, int32_t volumeInstanceID)
    : m_TransformInstanceID(transform.GetInstanceID()), m_VolumeInstanceID(volumeInstanceID)
{
}

// Leaves the textures alone; destroying them is the job of Release.
LightProbeProxyVolume::~LightProbeProxyVolume() = default;

void LightProbeProxyVolume::Release()
{
    LightProbeProxyVolumeCpp::DestroyPair(m_Combined);
    LightProbeProxyVolumeCpp::DestroyPair(m_Realtime);
}

Transform* LightProbeProxyVolume::GetTransform() const
{
    return dynamic_cast<Transform*>(FindLiveObject(m_TransformInstanceID));
}

// Returns 0 when the transform is gone or has no game object.
int32_t LightProbeProxyVolume::GetGameObjectInstanceID() const
{
    Transform* transform = GetTransform();
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr ? transform->GetGameObject().GetInstanceID()
                                                                             : 0;
}

// Outside play mode, bounds and resolution changes mark the volume dirty in any refresh mode;
// during play only Automatic does so. EveryFrame needs no flag, as UpdateVolume recomputes for it
// regardless.
bool LightProbeProxyVolume::MayMarkDirty() const
{
    return !IsPlaying() || m_Settings.refreshMode == ProxyVolumeRefreshMode::Automatic;
}

// Maps the space of m_LocalBox to world space. An automatic world box is already in world space,
// hence the identity. A custom box is centred on zero, so its origin is added here, in local space
// before the transform applies.
Matrix4x4f LightProbeProxyVolume::GetVolumeToWorld() const
{
    Transform* transform = GetTransform();
    if (transform == nullptr || m_Settings.boundsMode == ProxyVolumeBoundsMode::AutomaticWorld)
        return Matrix4x4f::Identity;
    Matrix4x4f matrix = transform->GetLocalToWorldMatrix();
    if (m_Settings.boundsMode == ProxyVolumeBoundsMode::Custom)
        matrix.Translate(m_Settings.boxOrigin);
    return matrix;
}

// Recomputes the box for the current bounds mode and flags the volume dirty if its world box
// moved. Must run before UpdateResolution, which reads m_LocalBox. If the transform is gone, the
// previous box stays.
void LightProbeProxyVolume::UpdateBounds()
{
    using namespace LightProbeProxyVolumeCpp;
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return;
    std::vector<BaseRenderer*> renderers;
    CollectCountingRenderers(*transform, renderers);
    const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
    switch (m_Settings.boundsMode)
    {
    case ProxyVolumeBoundsMode::Custom:
        // A size infinite on all three axes asks for a fit to the renderers. The result is written
        // back to the settings, so the fit happens once; with no counting renderer the size stays
        // infinite and the next call tries again.
        if (std::isinf(m_Settings.boxSize.x) && std::isinf(m_Settings.boxSize.y) && std::isinf(m_Settings.boxSize.z))
        {
            const MinMaxAABB local = LocalBoundsOf(renderers, worldToLocal);
            if (!IsEmpty(local))
            {
                m_Settings.boxSize = local.m_Max - local.m_Min;
                m_Settings.boxOrigin = (local.m_Max + local.m_Min) * 0.5f;
            }
        }
        // The origin is left out because GetVolumeToWorld adds it; including it here would apply
        // it twice.
        m_LocalBox = AABB(Vector3f(0.0f, 0.0f, 0.0f), m_Settings.boxSize * 0.5f);
        break;
    case ProxyVolumeBoundsMode::AutomaticWorld:
    {
        MinMaxAABB world;
        for (BaseRenderer* renderer : renderers)
            if (Contributes(renderer->GetWorldBounds()))
            {
                // World boxes are already aligned to the target axes, so two corners are enough
                // here.
                Encapsulate(world, renderer->GetWorldBounds().GetMin());
                Encapsulate(world, renderer->GetWorldBounds().GetMax());
            }
        // With nothing to enclose, the volume falls back to a unit cube around the transform's
        // position.
        m_LocalBox = IsEmpty(world) ? AABB(transform->GetPosition(), Vector3f(0.5f, 0.5f, 0.5f))
                                    : AABB((world.m_Max + world.m_Min) * 0.5f, (world.m_Max - world.m_Min) * 0.5f);
        break;
    }
    case ProxyVolumeBoundsMode::AutomaticLocal:
    {
        const MinMaxAABB local = LocalBoundsOf(renderers, worldToLocal);
        m_LocalBox = IsEmpty(local) ? AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f))
                                    : AABB((local.m_Max + local.m_Min) * 0.5f, (local.m_Max - local.m_Min) * 0.5f);
        break;
    }
    }
    // Must follow the switch, which may have changed boxOrigin. Comparing in world space also
    // catches a moved, rotated or scaled transform whose local box is unchanged.
    const AABB worldBox = TransformAABB(m_LocalBox, GetVolumeToWorld());
    const Vector3f min = worldBox.GetMin(), max = worldBox.GetMax();
    if ((!LightProbeProxyVolumeCpp::SamePoint(min, m_WorldBox.m_Min) ||
         !LightProbeProxyVolumeCpp::SamePoint(max, m_WorldBox.m_Max)) &&
        MayMarkDirty())
        m_Dirty = true;
    // Stored even when the change could not mark the volume dirty, so a change ignored now is not
    // noticed later.
    m_WorldBox.m_Min = min;
    m_WorldBox.m_Max = max;
}

void LightProbeProxyVolume::UpdateResolution()
{
    Vector3f size = m_LocalBox.m_Extent * 2.0f;
    // Probe density applies to the scaled size, so a local box is multiplied by the transform's
    // scale; the absolute value keeps a mirrored axis from giving a negative size. A world box
    // already has its final size.
    if (m_Settings.boundsMode != ProxyVolumeBoundsMode::AutomaticWorld)
        if (Transform* transform = GetTransform())
            size = Scale(size, Abs(transform->GetLocalScale()));
    int32_t resolution[3];
    ComputeProxyVolumeResolution(size, m_Settings, resolution);
    if (!std::equal(resolution, resolution + 3, m_Resolution) && MayMarkDirty())
        m_Dirty = true;
    std::copy(resolution, resolution + 3, m_Resolution);
}

// Keeps a pair when both of its textures have the current size and rebuilds it otherwise. The
// realtime pair exists only while the scene supplies realtime coefficients.
void LightProbeProxyVolume::MakeTextures(bool realtime)
{
    using namespace LightProbeProxyVolumeCpp;
    if (!HasSize(m_Combined[0], m_Resolution) || !HasSize(m_Combined[1], m_Resolution))
        MakePair(m_Combined, m_Resolution, "LPPV_CombinedSHCoefficients");
    if (!realtime)
        DestroyPair(m_Realtime);
    else if (!HasSize(m_Realtime[0], m_Resolution) || !HasSize(m_Realtime[1], m_Resolution))
        MakePair(m_Realtime, m_Resolution, "LPPV_RealtimeSHCoefficients");
}

void LightProbeProxyVolume::ComputeCoefficients(const LightProbeSceneData& probes)
{
    using namespace LightProbeProxyVolumeCpp;
    // Switches between the two textures of each pair, so a refresh writes to the one that was not
    // written last time.
    m_Buffer ^= 1;
    Texture3D* combined = Resolve(m_Combined[m_Buffer]);
    Texture3D* realtime = Resolve(m_Realtime[m_Buffer]);
    if (combined == nullptr)
        return;
    CoefficientJob job;
    job.probes = &probes;
    std::copy(m_Resolution, m_Resolution + 3, job.resolution);
    job.center = m_LocalBox.m_Center;
    job.cellExtent = ProxyVolumeCellExtent(m_LocalBox.m_Extent, m_Resolution, m_Settings.probePositionMode);
    job.cellToWorld = GetVolumeToWorld();
    job.cellCount = static_cast<uint32_t>(m_Resolution[0] * m_Resolution[1] * m_Resolution[2]);
    // The jobs write straight into the texture's pixel memory, with no copy in between.
    job.combined = reinterpret_cast<float*>(combined->GetPixelData());
    job.realtime = realtime != nullptr ? reinterpret_cast<float*>(realtime->GetPixelData()) : nullptr;
    if (job.combined == nullptr)
        return;
    // The walk converges from any start: it begins at the first tetrahedron and then follows the
    // previous cell's.
    job.startTetrahedron = -1;
    m_LastJobCount = GetProxyVolumeJobCount(job.cellCount);
    JobFence fence;
    ScheduleJobForEach(fence, &RunCoefficientJob, &job, m_LastJobCount);
    // The wait must come before the uploads, which would otherwise send half-written pixels, and
    // before job and the caller's probe data go out of scope.
    SyncFence(fence);
    combined->UploadTexture();
    if (realtime != nullptr)
        realtime->UploadTexture();
}

// Bounds and resolution are updated on each call, but textures only when the table is enabled. A
// dirty flag raised while it is disabled is kept and acted on once it is enabled.
void LightProbeProxyVolume::UpdateVolume(int32_t index, bool tableEnabled)
{
    m_Index = index;
    UpdateBounds();
    UpdateResolution();
    if (!tableEnabled)
        return;
    LightProbes* lightProbes = GetLightProbes();
    const LightProbeSceneData probes = lightProbes != nullptr ? lightProbes->GetSceneData() : LightProbeSceneData();
    const bool realtime = probes.realtimeCoefficients != nullptr;
    const bool hasRealtime = LightProbeProxyVolumeCpp::Resolve(GetRealtimeTexture()) != nullptr;
    // Realtime data appearing or vanishing forces a rebuild in any refresh mode, because the set
    // of textures itself has to change.
    if (hasRealtime == realtime && m_Settings.refreshMode != ProxyVolumeRefreshMode::EveryFrame && !m_Dirty)
        return;
    MakeTextures(realtime);
    ComputeCoefficients(probes);
    m_Dirty = false;
}

// Follows the same rule as MayMarkDirty but takes the play state from the caller. It only sets the
// flag; the recompute waits for the next UpdateVolume with the table enabled.
void LightProbeProxyVolume::OnLightProbesChanged(bool playing)
{
    if (!playing || m_Settings.refreshMode == ProxyVolumeRefreshMode::Automatic)
        m_Dirty = true;
}

// Describes the volume to the shader. Without a combined texture the record is filled as an empty
// volume, and a missing realtime texture alone is replaced by the default 3D texture.
void LightProbeProxyVolume::FillShaderRecord(LightProbeProxyVolumeRecord& record) const
{
    using namespace LightProbeProxyVolumeCpp;
    const Texture3D* combined = Resolve(GetCombinedTexture());
    if (combined == nullptr)
    {
        InitEmptyProbeVolumeRecord(record, GetDefaultTexEnv(kTexDim3D, false));
        return;
    }
    const Texture3D* realtime = Resolve(GetRealtimeTexture());
    record.textures[0] = combined->GetTextureID();
    record.textures[1] = realtime != nullptr ? realtime->GetTextureID() : GetDefaultTexEnv(kTexDim3D, false);
    // The width of one texel in texture coordinates, counted across the planes: a 32 texel wide
    // texture gives 0.03125.
    record.scale = 1.0f / static_cast<float>(combined->GetDataWidth());
    // Has to match the extent used in ComputeCoefficients. With the unwidened box in corner mode,
    // lookups would be shifted against the sampled cell positions.
    const Vector3f extent = ProxyVolumeCellExtent(m_LocalBox.m_Extent, m_Resolution, m_Settings.probePositionMode);
    record.boundsMin = m_LocalBox.m_Center - extent;
    record.boundsMax = m_LocalBox.m_Center + extent;
    Matrix4x4f worldToVolume = Matrix4x4f::Identity;
    if (Transform* transform = GetTransform())
        worldToVolume = transform->GetWorldToLocalMatrix();
    if (m_Settings.boundsMode == ProxyVolumeBoundsMode::Custom)
    {
        Matrix4x4f shift;
        shift.SetTranslate(-m_Settings.boxOrigin);
        Matrix4x4f shifted;
        // Undoes GetVolumeToWorld in reverse order: world to local first, then the shift by minus
        // the origin, which brings the custom box back to being centred on zero.
        MultiplyMatrices4x4(shift, worldToVolume, &shifted);
        worldToVolume = shifted;
    }
    record.worldToVolume = worldToVolume;
    // Tells the shader whether the bounds are in the volume's own space or, when unset, in world
    // space.
    record.flags[0] = m_Settings.boundsMode != ProxyVolumeBoundsMode::AutomaticWorld;
    record.flags[1] = m_Settings.qualityMode == 1;
}
