/*
 * Holds the list of enabled probes and builds from it the plain arrays that culling reads.
 * AddProbe and RemoveProbe change just the list; UpdateProbeData then rebuilds bounds, records and
 * default data together under the mutex and gives each cube probe its index into them.
 * RefreshProbeTexture patches one record in place through that index. A texture that does not
 * resolve is replaced by the black cube throughout. The free functions at the top own the single
 * manager and, with it, the anchor manager.
 */
#include "Runtime/ReflectionProbes/ReflectionProbes.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/HDRDecodeValues.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/ReflectionProbes/ReflectionProbeRenderHooks.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <algorithm>
#include <limits>

namespace ReflectionProbesCpp
{
ReflectionProbes* s_Manager = nullptr;
constexpr int32_t kLinearColorSpace = 1;

// Null for a probe without a GameObject or whose GameObject has no Transform; FillData then falls
// back to an identity matrix.
Transform* TransformOf(ReflectionProbe& probe)
{
    return probe.GetGameObjectPtr() != nullptr ? probe.GetGameObject().QueryTransform() : nullptr;
}

// The GPU texture of a reference, the black cube's when it does not resolve.
int32_t TextureIDOf(const Texture* texture)
{
    if (texture != nullptr)
        return static_cast<int32_t>(texture->GetTextureID().m_ID);
    return static_cast<int32_t>(GetBlackCubeTextureID().m_ID);
}

// The default reflection has no place or box of its own: infinite extents make it cover every
// position.
ReflectionProbeSample DefaultSlot(int32_t textureInstanceID, float intensity)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const Texture* texture = PPtr<Texture>(textureInstanceID).Resolve();
    ReflectionProbeSample slot;
    slot.center = Vector3f(0.0f, 0.0f, 0.0f);
    slot.extents = Vector3f(infinity, infinity, infinity);
    slot.texture = TextureID(static_cast<uint32_t>(TextureIDOf(texture)));
    slot.hdr = ReflectionProbeHDRDecode(texture, intensity);
    slot.probePosition = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    return slot;
}

// Copies all that culling and sampling need out of the probe, so that jobs can read the record
// without touching engine objects.
void FillData(ReflectionProbe& probe, ReflectionProbeData& data)
{
    const int32_t textureInstanceID = probe.GetTexture();
    const Texture* texture = PPtr<Texture>(textureInstanceID).Resolve();
    data.textureID = TextureIDOf(texture);
    data.hdr = ReflectionProbeHDRDecode(texture, probe.GetIntensityMultiplier());
    data.boxOffset = probe.GetBoxOffset();
    data.blendDistance = probe.GetBlendDistance();
    Transform* transform = TransformOf(probe);
    // Scale is left out: IsProbeVisible uses the matrix axes as a rotation of the box around the
    // probe's position.
    if (transform != nullptr)
        data.probeMatrix = transform->GetLocalToWorldMatrixNoScale();
    else
        data.probeMatrix.SetIdentity();
    data.importance = probe.GetImportance();
    // 0 records that the texture did not resolve, even though textureID then holds the black
    // cube's ID.
    data.textureInstanceID = texture != nullptr ? textureInstanceID : 0;
    data.boxProjection = probe.GetBoxProjection() ? 1 : 0;
    const ReflectionProbeAnchorManager* anchors = GetReflectionProbeAnchorManager();
    // Tells whether some renderer names this probe's Transform as its anchor at the time of the
    // fill; later changes show after the next UpdateProbeData.
    data.anchored = anchors != nullptr && transform != nullptr && anchors->IsAnchor(*transform) ? 1 : 0;
    data.probeInstanceID = probe.GetInstanceID();
    // Every record gets the default scene mask, so SelectCandidates keeps all of them or none,
    // depending on whether the camera's mask shares a bit with it.
    data.sceneCullingMask = QuarnScene::kDefaultSceneCullingMask;
    data.cullingMask = probe.GetCullingMask();
}
} // namespace ReflectionProbesCpp

ReflectionProbes* GetReflectionProbes()
{
    return ReflectionProbesCpp::s_Manager;
}

void CreateReflectionProbes()
{
    if (ReflectionProbesCpp::s_Manager != nullptr)
        return;
    ReflectionProbesCpp::s_Manager = QUARN_NEW(ReflectionProbes, kMemRenderer);
    CreateReflectionProbeAnchorManager();
}

void DestroyReflectionProbes()
{
    // The hook is optional. It runs first, while both managers still exist.
    if (const auto cleanup = GetReflectionProbeRenderHooks().cleanup)
        cleanup();
    DestroyReflectionProbeAnchorManager();
    QUARN_DELETE(ReflectionProbesCpp::s_Manager, kMemRenderer);
    ReflectionProbesCpp::s_Manager = nullptr;
}

Vector4f ReflectionProbeHDRDecode(const Texture* texture, float intensity)
{
    using namespace ReflectionProbesCpp;
    const int32_t colorSpace = GetActiveColorSpace();
    if (texture == nullptr)
        return GetHDRDecodeValuesWithIntensity(0, false, colorSpace, intensity);
    // The linear flag needs both a linear project and a texture whose own colour space is not 0; a
    // missing texture passes false.
    const bool linear = colorSpace == kLinearColorSpace && texture->GetColorSpace() != 0;
    return GetHDRDecodeValuesWithIntensity(texture->GetLightmapFormat(), linear, colorSpace, intensity);
}

const Texture* ResolveReflectionTexture(int32_t textureInstanceID, bool& fallback)
{
    const Texture* texture = PPtr<Texture>(textureInstanceID).Resolve();
    // Tells the caller that the returned texture is the black cube and not the one asked for.
    fallback = texture == nullptr;
    return texture != nullptr ? texture : GetBlackCubeTexture();
}

// MakeDefaultData already reads m_DefaultReflection and m_DefaultReflectionIntensity here. Members
// are initialised in the order of their declaration, so those two must stay declared before
// m_DefaultData.
ReflectionProbes::ReflectionProbes()
    : m_EnabledProbes(kMemRenderer), m_Bounds(kMemRenderer), m_Data(kMemRenderer), m_DefaultData(MakeDefaultData()),
      m_RenderDataPool(kMemRenderer), m_Immediate(kMemRenderer)
{
}

ReflectionProbes::~ReflectionProbes()
{
    // The pooled textures are engine objects, gone with the others at shutdown.
    for (ReflectionProbeRenderData* data : m_RenderDataPool)
        QUARN_DELETE(data, kMemRenderer);
}

Vector4f ReflectionProbes::GetDefaultHDRDecode(const Texture* texture) const
{
    return ReflectionProbeHDRDecode(texture, m_DefaultReflectionIntensity);
}

ReflectionProbeDefaultData ReflectionProbes::MakeDefaultData() const
{
    ReflectionProbeDefaultData data;
    data.probes[0] = ReflectionProbesCpp::DefaultSlot(m_DefaultReflection, m_DefaultReflectionIntensity);
    // Both slots hold the same sample, so with a blend of 0 a draw without probes of its own gets
    // the default alone.
    data.probes[1] = data.probes[0];
    data.blend = 0.0f;
    return data;
}

// Stores the new default, rebuilds the probe data and then tells the scripts. UpdateProbeData has
// released the mutex by the time the script method runs, so a script that calls back into the
// manager does not meet a lock held here.
void ReflectionProbes::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultReflection = textureInstanceID;
    m_DefaultReflectionIntensity = intensity;
    UpdateProbeData();
    // The script classes come from a scripting manager's assemblies: without one (a scene activated
    // before scripting starts) every lookup would miss and report, and no script would hear of it.
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (scripting == nullptr || scripting->IsBeingDestroyed())
        return;
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    if (classes == nullptr || classes->reflectionProbeCallSetDefaultReflection == nullptr)
        return;
    ScriptingInvocation invocation(classes->reflectionProbeCallSetDefaultReflection);
    invocation.AddObject(GetOrCreateScriptingWrapper(PPtr<Texture>(textureInstanceID).Resolve()));
    invocation.InvokeIfValid();
}

// Keeps a plain pointer, so the probe must be removed before it is destroyed. Duplicates are not
// looked for: a probe added twice would get two records. The arrays change at the next
// UpdateProbeData.
void ReflectionProbes::AddProbe(ReflectionProbe& probe)
{
    m_EnabledProbes.push_back(&probe);
}

void ReflectionProbes::RemoveProbe(ReflectionProbe& probe)
{
    // Fills the gap with the last probe, which avoids shifting but does not keep the order:
    // removing B from A, B, C, D leaves A, D, C. An unknown probe is ignored.
    auto at = std::find(m_EnabledProbes.begin(), m_EnabledProbes.end(), &probe);
    if (at == m_EnabledProbes.end())
        return;
    *at = m_EnabledProbes.back();
    m_EnabledProbes.pop_back();
}

void ReflectionProbes::UpdateProbeData()
{
    // Held for the whole rebuild, because cull jobs take the same mutex and must not see bounds
    // and records of different lengths.
    Mutex::AutoLock lock(m_Mutex);
    m_Bounds.clear();
    m_Data.clear();
    m_Bounds.reserve(m_EnabledProbes.size());
    m_Data.reserve(m_EnabledProbes.size());
    m_DefaultData = MakeDefaultData();
    for (ReflectionProbe* probe : m_EnabledProbes)
    {
        // Other probe types get no record, so a data index is not a position in m_EnabledProbes:
        // cube, other, cube gives the cubes indices 0 and 1.
        if (probe->GetProbeType() != ReflectionProbeType::kCube)
            continue;
        // Taken before the push, when the size equals the index the new record will have. Bounds
        // and data are pushed in pairs, so one index serves both.
        probe->SetDataIndex(m_Data.size());
        m_Bounds.push_back(probe->GetWorldBounds());
        m_Data.push_back(ReflectionProbeData());
        ReflectionProbesCpp::FillData(*probe, m_Data.back());
        probe->SetDataDirty(false);
    }
}

// Rewrites just the fields that depend on the texture, which spares a full rebuild when only the
// texture of a probe has changed. Bounds, matrix and the other settings keep their last values.
void ReflectionProbes::RefreshProbeTexture(ReflectionProbe& probe)
{
    const size_t index = probe.GetDataIndex();
    Mutex::AutoLock lock(m_Mutex);
    // The probe has no record in the current arrays, so there is nothing to patch.
    if (index >= m_Data.size())
        return;
    const int32_t textureInstanceID = probe.GetTexture();
    const Texture* texture = PPtr<Texture>(textureInstanceID).Resolve();
    ReflectionProbeData& data = m_Data[index];
    data.textureID = ReflectionProbesCpp::TextureIDOf(texture);
    data.hdr = ReflectionProbeHDRDecode(texture, probe.GetIntensityMultiplier());
    data.textureInstanceID = texture != nullptr ? textureInstanceID : 0;
}
