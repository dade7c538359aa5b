/*
 * Stores a probe's settings, keeps them in range and decides which texture the probe offers at any
 * moment. Loading or enabling a probe registers it with the ReflectionProbes manager and may queue
 * a render there; the manager later hands the finished cube back through SetRealtimeTexture.
 * Changes to the offered texture raise a dirty flag for the manager's data record. Disabling runs
 * the other way: the probe leaves the manager, its queued commands are dropped and its own cube is
 * destroyed. Settings written through the plain setters are not clamped until CheckConsistency
 * runs.
 */
#include "Runtime/ReflectionProbes/ReflectionProbe.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/LayerMaskTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(ReflectionProbe, 215, "", TypeFlags::None)

namespace ReflectionProbeCpp
{
constexpr const char* kHDRWarning = "HDR Render Texture not supported, disabling HDR on reflection probe.";
constexpr int32_t kMinResolution = 2;
constexpr float kMinNearClip = 0.01f;
// Keeps the far plane beyond the near one when a stored far value is too small.
constexpr float kFarClipMargin = 1e-5f;

// The custom-texture error is reported once per distinct message.
core::hash_set<core::string>& ReportedErrors()
{
    static core::hash_set<core::string> reported;
    return reported;
}

// The message text is the key, so two probes with the same name share one report, while renaming a
// probe lets it be reported again.
void ErrorOnce(const core::string& message, int32_t instanceID)
{
    if (ReportedErrors().insert(message).second)
        ErrorStringObject(message.c_str(), instanceID);
}

// Tells the script side that a probe came or went. It quietly does nothing when scripting is
// absent, shutting down or lacks the method, so probes also work without scripts.
void CallProbeEvent(ReflectionProbe& probe, ReflectionProbeEvent event)
{
    ScriptingManager* scripting = GetScriptingManagerPtr();
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    if (scripting == nullptr || scripting->IsBeingDestroyed() || classes == nullptr ||
        classes->reflectionProbeCallReflectionProbeEvent == nullptr)
        return;
    ScriptingInvocation invocation(classes->reflectionProbeCallReflectionProbeEvent);
    invocation.AddObject(GetOrCreateScriptingWrapper(&probe));
    invocation.AddInt(static_cast<int32_t>(event));
    invocation.InvokeIfValid();
}
} // namespace ReflectionProbeCpp

// Only the background colour is set here, because the other members have initialisers in the
// class.
ReflectionProbe::ReflectionProbe(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_BackGroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f)
{
}

ReflectionProbe::~ReflectionProbe() = default;

// The manager is created and destroyed with the class. Code that can run outside that span checks
// GetReflectionProbes for null.
void ReflectionProbe::InitializeClass()
{
    CreateReflectionProbes();
}

void ReflectionProbe::CleanupClass()
{
    DestroyReflectionProbes();
}

// One template serves reading and writing, so the order, names and types of these calls are the
// stored format. A change to them needs a new kStoredVersion and a conversion in
// TransferOlderForms.
template <class TransferFunction> void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    // The mask is stored as a layer mask, not a plain integer, so it travels through a local
    // wrapper. It is copied in before the transfer and copied back below only when reading.
    LayerMaskField cullingMask;
    cullingMask.m_Bits = m_CullingMask;
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_BlendDistance, "m_BlendDistance");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    transfer.Transfer(m_Importance, "m_Importance");
    // Four bools and a two-byte importance end the plain values, so the stream is aligned again
    // before the texture references.
    transfer.Align();
    transfer.TransferWithTypeString(m_CustomBakedTexture, "m_CustomBakedTexture", "PPtr<Texture>");
    transfer.TransferWithTypeString(m_BakedTexture, "m_BakedTexture", "PPtr<Texture>");
    if constexpr (TransferFunction::IsReadingAny())
        m_CullingMask = cullingMask.m_Bits;
    // Must follow the reads above, since it converts values already loaded into the members.
    if constexpr (TransferFunction::IsSafeReading())
        TransferOlderForms(transfer);
}

// Upgrades values from older stored versions in place. A version 1 multiplier of 0.5 becomes about
// 0.735 on the sRGB curve, while 0 and 1 stay as they are; version 2 data is left untouched.
template <class TransferFunction> void ReflectionProbe::TransferOlderForms(TransferFunction& transfer)
{
    // The multiplier was stored linear.
    if (transfer.IsVersionAtMost(1))
        m_IntensityMultiplier = LinearToGammaSpace(m_IntensityMultiplier);
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ReflectionProbe)

void ReflectionProbe::Reset()
{
    Super::Reset();
    // These defaults repeat the initialisers in the class and the constructor's colour, so a new
    // default has to be changed in both places.
    m_Type = static_cast<int32_t>(ReflectionProbeType::kCube);
    m_Mode = static_cast<int32_t>(ReflectionProbeMode::kBaked);
    m_RefreshMode = static_cast<int32_t>(ReflectionProbeRefreshMode::kOnAwake);
    m_TimeSlicingMode = static_cast<int32_t>(ReflectionProbeTimeSlicingMode::kAllFacesAtOnce);
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_CullingMask = ~0u;
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_Importance = 1;
    m_CustomBakedTexture = PPtr<Texture>();
    m_BakedTexture = PPtr<Texture>();
    // The request number is the only render state put back here; the realtime texture, target and
    // pending flag keep their values.
    m_RenderRequestNumber = -1;
}

void ReflectionProbe::CheckConsistency()
{
    using namespace ReflectionProbeCpp;
    Super::CheckConsistency();
    m_Resolution = std::max(m_Resolution, kMinResolution);
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    m_NearClip = std::max(m_NearClip, kMinNearClip);
    m_ShadowDistance = std::max(m_ShadowDistance, 0.0f);
    // Runs after the near clip is clamped, since it depends on the result. Near 0 and far 0 become
    // 0.01 and about 0.01001; near 5 with far 3 gives a far of about 5.00001.
    m_FarClip = std::max(m_FarClip, m_NearClip + kFarClipMargin);
    m_IntensityMultiplier = std::max(m_IntensityMultiplier, 0.0f);
    m_BlendDistance = std::max(m_BlendDistance, 0.0f);
    // The template argument is spelled out because int16_t and the int literal 0 would not deduce
    // to one type.
    m_Importance = std::max<int16_t>(m_Importance, 0);
    // The texture's shape matters only in custom mode. In other modes a texture of another shape
    // stays assigned and is checked when this next runs in custom mode.
    if (m_Mode != static_cast<int32_t>(ReflectionProbeMode::kCustom))
        return;
    Texture* custom = m_CustomBakedTexture.Resolve();
    if (custom != nullptr && custom->GetDimension() != kTexDimCube)
    {
        ErrorOnce(Format("Cannot assign a custom reflection texture to Reflection Probe \"%s\". The Texture Shape "
                         "of the source texture must be \"Cube\".",
                         GetName()),
                  GetInstanceID());
        m_CustomBakedTexture = PPtr<Texture>();
    }
}

// Baked and custom probes only get marked dirty. A realtime probe may queue a full refresh, which
// the manager ignores unless the probe is in its enabled list.
void ReflectionProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_DataDirty = 1;
    if (m_Mode != static_cast<int32_t>(ReflectionProbeMode::kRealtime))
        return;
    if (ReflectionProbes* manager = GetReflectionProbes())
    {
        // Outside play mode every load renders again, whatever the refresh mode, and the old cube
        // is dropped first so the probe falls back to its baked texture meanwhile. In play mode
        // only on-awake probes render here.
        if (!IsPlaying())
        {
            ReleaseRealtimeTexture();
            manager->ScheduleCommand(ReflectionProbeCommandKind::kFullRefresh, *this, kAllCubeFaces);
        }
        else if (m_RefreshMode == static_cast<int32_t>(ReflectionProbeRefreshMode::kOnAwake))
            manager->ScheduleCommand(ReflectionProbeCommandKind::kFullRefresh, *this, kAllCubeFaces);
    }
    // Switching HDR off after the refresh was queued is early enough, because the render itself
    // runs later.
    if (m_HDR && !IsHDRFormat(GetGraphicsCaps().GetDefaultFormat(kDefaultFormatHDR)))
    {
        WarningStringObject(ReflectionProbeCpp::kHDRWarning, GetInstanceID());
        m_HDR = false;
    }
}

void ReflectionProbe::AddToManager()
{
    ReflectionProbes* manager = GetReflectionProbes();
    if (manager == nullptr)
        return;
    // Has to come first: ScheduleCommand drops probes that are not yet in the enabled list.
    manager->AddProbe(*this);
    ReflectionProbeCpp::CallProbeEvent(*this, ReflectionProbeEvent::kAdded);
    m_DataDirty = 1;
    // Gives an every-frame probe a complete first cube without waiting for time slicing. The
    // request also marks it pending, so the next Update does not queue a second render on top.
    if (m_Mode == static_cast<int32_t>(ReflectionProbeMode::kRealtime) &&
        m_RefreshMode == static_cast<int32_t>(ReflectionProbeRefreshMode::kEveryFrame))
        manager->ScheduleCommand(ReflectionProbeCommandKind::kFullRefresh, *this, kAllCubeFaces);
}

void ReflectionProbe::RemoveFromManager()
{
    ReflectionProbes* manager = GetReflectionProbes();
    if (manager == nullptr)
        return;
    // Scripts hear of the removal while the probe is still registered.
    ReflectionProbeCpp::CallProbeEvent(*this, ReflectionProbeEvent::kRemoved);
    // With the index cleared, ReleaseRealtimeTexture below skips refreshing a data record the
    // probe is giving up.
    m_DataIndex = kNoProbeDataIndex;
    manager->RemoveProbe(*this);
    // The command queues hold raw pointers to the probe, so they must be emptied of it before it
    // can be destroyed.
    manager->ForgetProbe(*this);
    ReleaseRealtimeTexture();
}

// A realtime probe tries the assigned target, then its own finished cube, then the baked texture.
// IDs whose objects are gone fail to resolve and fall through to the next choice.
int32_t ReflectionProbe::GetTexture() const
{
    switch (static_cast<ReflectionProbeMode>(m_Mode))
    {
        case ReflectionProbeMode::kCustom:
            return m_CustomBakedTexture.GetInstanceID();
        case ReflectionProbeMode::kRealtime:
            if (m_RealtimeTarget != 0 && PPtr<Texture>(m_RealtimeTarget).Resolve() != nullptr)
                return m_RealtimeTarget;
            if (m_RealtimeTexture != 0 && m_RealtimeTextureValid &&
                PPtr<Texture>(m_RealtimeTexture).Resolve() != nullptr)
                return m_RealtimeTexture;
            return m_BakedTexture.GetInstanceID();
        case ReflectionProbeMode::kBaked:
            return m_BakedTexture.GetInstanceID();
    }
    // Reached only by a mode outside the enum, which is possible because SetMode and stored data
    // accept any integer.
    ErrorStringObject(Format("Unknown probe mode: %d", m_Mode).c_str(), GetInstanceID());
    return 0;
}

// Rotation and scale play no part, so the box stays aligned to the world axes. Position (1, 2, 3)
// with offset (0, 1, 0) and size (10, -10, 10) gives centre (1, 3, 3) and extents (5, 5, 5).
// Without a transform the box sits around the offset alone.
AABB ReflectionProbe::GetWorldBounds() const
{
    Vector3f position(0.0f, 0.0f, 0.0f);
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryTransform())
            position = transform->GetPosition();
    return AABB(position + m_BoxOffset, GetBoxExtents());
}

Vector3f ReflectionProbe::GetBoxExtents() const
{
    return Vector3f(std::fabs(m_BoxSize.x), std::fabs(m_BoxSize.y), std::fabs(m_BoxSize.z)) * 0.5f;
}

// Follows GetTexture, so the values change when a realtime probe moves from its baked texture to
// its rendered cube.
Vector4f ReflectionProbe::GetHDRDecode() const
{
    return ReflectionProbeHDRDecode(PPtr<Texture>(GetTexture()).Resolve(), m_IntensityMultiplier);
}

void ReflectionProbe::SetCustomBakedTexture(Texture* texture)
{
    m_CustomBakedTexture = PPtr<Texture>(texture);
    // The shape check applies only in custom mode, so set the mode before the texture to have it
    // tested here. The call clamps the other settings too.
    CheckConsistency();
    m_DataDirty = 1;
}

void ReflectionProbe::SetBakedTexture(Texture* texture)
{
    m_BakedTexture = PPtr<Texture>(texture);
    m_DataDirty = 1;
}

// Only records the ID. A previous cube is not destroyed, so call ReleaseRealtimeTexture first when
// it should go.
void ReflectionProbe::SetRealtimeTexture(int32_t textureInstanceID, bool valid)
{
    m_RealtimeTexture = textureInstanceID;
    m_RealtimeTextureValid = valid;
    m_DataDirty = 1;
}

// Destroys only the cube the probe owns; an assigned target is left alone. A cube that is already
// gone is skipped, so calling this twice does no harm.
void ReflectionProbe::ReleaseRealtimeTexture()
{
    if (Object* own = m_RealtimeTexture != 0 ? InstanceIDToObject(m_RealtimeTexture) : nullptr)
        DestroySingleObject(own);
    m_RealtimeTexture = 0;
    m_RealtimeTextureValid = false;
    // The members are cleared before this point, so the record is refreshed with the texture
    // GetTexture falls back to and not with the destroyed cube.
    if (m_DataIndex != kNoProbeDataIndex)
        if (ReflectionProbes* manager = GetReflectionProbes())
            manager->RefreshProbeTexture(*this);
}
