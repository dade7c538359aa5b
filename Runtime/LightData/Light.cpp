/*
 * Implements the light component, whose settings live mostly in a reference-counted
 * SharedLightData record that others may hold at the same time. Writers therefore call
 * UnshareLightData first, which swaps a shared record for a private copy. A typical setter then
 * writes its value, runs CheckConsistency where the value can clash with others, marks the light
 * dirty in the manager through Changed, and rebuilds derived values through Precalc, which also
 * refreshes the halo and flare. Transfer reads and writes the stored form and upgrades older
 * versions, AwakeFromLoad rebuilds what derives from it, and PreDestroyCleanup gives the record
 * up.
 */
#include "Runtime/LightData/Light.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/BaseClasses/Serialize/Transfer/LayerMaskTransfer.h"
#include "Runtime/LightData/LensEffectHooks.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(Light, 108, "", TypeFlags::None)

namespace LightCpp
{
constexpr FieldMetaFlags kAreaSizeFieldFlags = 0x200000;
constexpr int32_t kLinearColorSpace = 1;
constexpr const char* kSquareCookieError = "Spotlight cookies must be square (width and height must be equal)";

Light::LinearIntensitySource s_LinearIntensitySource = nullptr;

bool LightsUseLinearIntensity()
{
    // With no source installed the answer is false; otherwise the source is asked anew on each
    // call, so a changed setting shows at the next Precalc.
    return s_LinearIntensitySource != nullptr && s_LinearIntensitySource();
}

// Version 1 of the baking output kept one mask of bake bits.
void ApplyBakeMask(LightBakingOutput& output, int32_t mask)
{
    // These defaults are what a mask of 0 leaves behind: realtime and not baked. The mixed
    // lighting mode keeps its value unless a mixed case below sets it.
    output.probeOcclusionLightIndex = -1;
    output.occlusionMaskChannel = -1;
    output.lightmapBakeMode.lightmapBakeType = LightBakeType::kRealtime;
    output.isBaked = false;
    LightmapBakeMode& mode = output.lightmapBakeMode;
    // The first matching test wins, so the order matters. Mask 3 gives realtime, not baked,
    // because bit 1 is tested before bit 2; 0x20001 gives mixed with indirect only; 12 gives
    // subtractive, because bit 4 is preferred to bit 8. isBaked becomes true in each of these
    // cases, the realtime one included.
    if ((mask & 1) != 0)
    {
        if ((mask & 0x20000) != 0)
        {
            mode.lightmapBakeType = LightBakeType::kMixed;
            mode.mixedLightingMode = MixedLightingMode::kIndirectOnly;
        }
        else
            mode.lightmapBakeType = LightBakeType::kRealtime;
        output.isBaked = true;
    }
    else if ((mask & 2) != 0)
    {
        mode.lightmapBakeType = LightBakeType::kBaked;
        output.isBaked = true;
    }
    else if ((mask & 12) != 0)
    {
        mode.lightmapBakeType = LightBakeType::kMixed;
        mode.mixedLightingMode = (mask & 4) != 0 ? MixedLightingMode::kSubtractive : MixedLightingMode::kShadowmask;
        output.isBaked = true;
    }
}
} // namespace LightCpp

template <class TransferFunction> void ShadowSettings::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored fields, so moving one changes the
    // format. The closing Align pads after the flag so that the next field starts aligned.
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_CustomResolution, "m_CustomResolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_NormalBias, "m_NormalBias");
    transfer.Transfer(m_NearPlane, "m_NearPlane");
    transfer.Transfer(m_CullingMatrixOverride, "m_CullingMatrixOverride");
    transfer.Transfer(m_UseCullingMatrixOverride, "m_UseCullingMatrixOverride");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(ShadowSettings)

template <class TransferFunction> void LightmapBakeMode::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(lightmapBakeType, "lightmapBakeType");
    transfer.Transfer(mixedLightingMode, "mixedLightingMode");
}
QUARN_INSTANTIATE_TRANSFER(LightmapBakeMode)

template <class TransferFunction> void LightBakingOutput::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(probeOcclusionLightIndex, "probeOcclusionLightIndex");
    transfer.Transfer(occlusionMaskChannel, "occlusionMaskChannel");
    transfer.Transfer(lightmapBakeMode, "lightmapBakeMode");
    transfer.Transfer(isBaked, "isBaked");
    transfer.Align();
    if constexpr (TransferFunction::IsSafeReading())
    {
        if (transfer.IsVersionAtMost(1))
        {
            // Starting from 0 means that a mask that is not found decodes to realtime and not
            // baked.
            int32_t mask = 0;
            transfer.Transfer(mask, "lightmapBakeMask");
            LightCpp::ApplyBakeMask(*this, mask);
        }
    }
}
QUARN_INSTANTIATE_TRANSFER(LightBakingOutput)

Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ManagerNode(this), m_Data(SharedLightData::Create(label))
{
}

Light::~Light()
{
    // A light never fully made skipped its clean-up.
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = nullptr;
}

void Light::InitializeClass()
{
    TransferNameConversions::Register("Light", "m_IndirectIntensity", "m_BounceIntensity");
    TransferNameConversions::Register("Light", "m_Color", "m_ColorFilter");
    CreateLightManager();
}

void Light::CleanupClass()
{
    DestroyLightManager();
}

void Light::SetLinearIntensitySource(LinearIntensitySource source)
{
    LightCpp::s_LinearIntensitySource = source;
}

// Order matters here: the manager and the lens effect hooks are handed this light while its record
// still exists, and only then is the record released. Afterwards m_Data is null, so methods that
// read or write settings must no longer be called.
void Light::PreDestroyCleanup()
{
    Super::PreDestroyCleanup();
    if (LightManager* manager = GetLightManagerPtr(); manager != nullptr && IsInManager())
        manager->RemoveLight(*this);
    RemoveHaloAndFlare();
    // Done whatever the test above decided, so the node is unlinked even when there is no manager.
    m_ManagerNode.RemoveFromList();
    // A record a job still holds must not keep the buffers past the light.
    if (m_Data != nullptr)
    {
        m_Data->GetCommandBuffers().RemoveAllCommandBuffers();
        m_Data->Release();
    }
    m_Data = nullptr;
}

// Copy on write: a count of 1 means this light is the sole holder and may write in place. With a
// job also holding the record the count is 2; the light moves to a copy, the old record drops to
// 1, and the job goes on reading unchanged values. References into the old record must not be used
// by the light after this call.
void Light::UnshareLightData()
{
    if (m_Data->GetRefCount() == 1)
        return;
    SharedLightData* copy = SharedLightData::CreateCopy(*m_Data, GetMemoryLabel());
    m_Data->Release();
    m_Data = copy;
}

// Use the reference at once and don't keep it: a later write may move the light to another record.
SharedLightData& Light::GetWritableLightData()
{
    UnshareLightData();
    return *m_Data;
}

bool Light::AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer, uint32_t mask)
{
    // Valid events run from 0 to kLightEventCount - 1. A bad event or a null buffer logs the error
    // and returns false before the buffer or the record is touched.
    QUARN_FAIL_RETURN_IF(event < 0 || event >= kLightEventCount || buffer == nullptr, false,
                         "Light event out of range, or no command buffer given.", GetInstanceID());
    buffer->SetQueueType(kCommandBufferQueueGraphics);
    return GetWritableLightData().GetCommandBuffers().AddCommandBuffer(event, buffer, mask);
}

void Light::RemoveCommandBuffer(int32_t event, RenderingCommandBuffer* buffer)
{
    // Command buffers belong to the record, so removal too works on an unshared one and not on a
    // record another holder may be reading.
    GetWritableLightData().GetCommandBuffers().RemoveCommandBuffer(event, buffer);
}

void Light::RemoveCommandBuffers(int32_t event)
{
    GetWritableLightData().GetCommandBuffers().RemoveCommandBuffers(event);
}

void Light::RemoveAllCommandBuffers()
{
    GetWritableLightData().GetCommandBuffers().RemoveAllCommandBuffers();
}

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    using namespace LightCpp;
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    // Reading overwrites the record and so needs a private one; writing out only reads it and can
    // leave it shared.
    if constexpr (TransferFunction::IsReadingAny())
        UnshareLightData();
    SharedLightData& d = *m_Data;
    // The record keeps the cookie as an instance ID and the culling mask as plain bits, while the
    // stored form wants a typed pointer and a layer mask. Both pass through locals that are copied
    // back after a read.
    PPtr<Texture> cookie(d.m_Cookie);
    LayerMaskField cullingMask;
    cullingMask.m_Bits = d.m_CullingMask;
    transfer.Transfer(d.m_Type, "m_Type");
    transfer.Transfer(d.m_Color, "m_Color");
    transfer.Transfer(d.m_Intensity, "m_Intensity");
    transfer.Transfer(d.m_Range, "m_Range");
    transfer.Transfer(d.m_SpotAngle, "m_SpotAngle");
    transfer.Transfer(d.m_InnerSpotAngle, "m_InnerSpotAngle");
    transfer.Transfer(d.m_CookieSize, "m_CookieSize");
    transfer.Transfer(d.m_Shadows, "m_Shadows");
    transfer.Transfer(cookie, "m_Cookie");
    transfer.Transfer(d.m_DrawHalo, "m_DrawHalo");
    transfer.Align();
    transfer.Transfer(d.m_BakingOutput, "m_BakingOutput");
    // The member is a plain object pointer, so the stored type name has to be given by hand.
    transfer.TransferWithTypeString(m_Flare, "m_Flare", "PPtr<Flare>");
    transfer.Transfer(d.m_RenderMode, "m_RenderMode");
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(d.m_RenderingLayerMask, "m_RenderingLayerMask");
    transfer.Transfer(d.m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(d.m_LightShadowCasterMode, "m_LightShadowCasterMode");
    transfer.Transfer(d.m_AreaSize, "m_AreaSize", kAreaSizeFieldFlags);
    transfer.Transfer(d.m_BounceIntensity, "m_BounceIntensity");
    transfer.Transfer(d.m_ColorTemperature, "m_ColorTemperature");
    transfer.Transfer(d.m_UseColorTemperature, "m_UseColorTemperature");
    transfer.Align();
    transfer.Transfer(d.m_BoundingSphereOverride, "m_BoundingSphereOverride");
    transfer.Transfer(d.m_UseBoundingSphereOverride, "m_UseBoundingSphereOverride");
    transfer.Align();
    if constexpr (TransferFunction::IsReadingAny())
    {
        d.m_Cookie = cookie.GetInstanceID();
        d.m_CullingMask = cullingMask.m_Bits;
    }
    // Runs after the current fields are read, because the upgrades compute from them: spot angle,
    // intensity, type and area size.
    if constexpr (TransferFunction::IsSafeReading())
        TransferOlderForms(transfer);
    if (ReadRanOutOfData(transfer))
    {
        // Half a stored form would mix read values with whatever lay past the end.
        d.Reset();
        // The flare sits in the light and not in the record, so resetting the record does not
        // clear it.
        m_Flare = PPtr<Object>();
        ErrorStringObject("Light: the stored light runs past the end of its data; the light has the default "
                          "settings",
                          GetInstanceID());
    }
}

// Each step applies to its version and those before it, so upgrades add up: version 8 takes only
// the inner angle and rectangle range steps, version 5 also those for baking, intensity and colour
// temperature. The intensity step must stay ahead of the rectangle range, which is computed from
// the new intensity.
template <class TransferFunction> void Light::TransferOlderForms(TransferFunction& transfer)
{
    SharedLightData& d = *m_Data;
    if (transfer.IsVersionAtMost(8))
        d.m_InnerSpotAngle = SharedLightData::DefaultInnerSpotAngle(d.m_SpotAngle);
    if (transfer.IsVersionAtMost(2))
        d.m_CookieSize = 2.0f * d.m_SpotAngle;
    if (transfer.IsVersionAtMost(6))
    {
        // A single flag stood for the whole baking output: true becomes fully baked, false becomes
        // realtime with the shadowmask mode.
        bool lightmapped = false;
        transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
        LightBakingOutput& output = d.m_BakingOutput;
        output.probeOcclusionLightIndex = -1;
        output.occlusionMaskChannel = -1;
        output.isBaked = lightmapped;
        output.lightmapBakeMode.lightmapBakeType = lightmapped ? LightBakeType::kBaked : LightBakeType::kRealtime;
        if (!lightmapped)
            output.lightmapBakeMode.mixedLightingMode = MixedLightingMode::kShadowmask;
    }
    if (transfer.IsVersionAtMost(5))
    {
        // Intensities were half as bright, and stored linear in linear colour space.
        d.m_Intensity *= 2.0f;
        // The curve is not linear, so doubling has to come first: a stored 0.5 becomes 1, which
        // the curve leaves at 1.
        if (GetActiveColorSpace() == LightCpp::kLinearColorSpace)
            d.m_Intensity = LinearToGammaSpace(d.m_Intensity);
    }
    if (transfer.IsVersionAtMost(7))
    {
        d.m_ColorTemperature = 6570.0f;
        d.m_UseColorTemperature = false;
    }
    if (transfer.IsVersionAtMost(8) && d.m_Type == static_cast<int32_t>(LightType::kRectangle))
    {
        // The range at which the light's falloff reaches 0.005.
        d.m_Range = d.m_Intensity == 0.0f ? 0.0f
                                          : std::sqrt(d.m_Intensity / 0.005f - 1.0f) *
                                                (std::max(d.m_AreaSize.x, d.m_AreaSize.y) * 0.5f);
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Light)

void Light::Reset()
{
    Super::Reset();
    UnshareLightData();
    m_Data->Reset();
    m_Flare = PPtr<Object>();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareLightData();
    SharedLightData& d = *m_Data;
    // A cookie must be a cube texture on a point light and must not be one on other types; a
    // mismatch drops it silently. A 2D spot cookie is thus lost when the type turns to point. A
    // spot cookie that isn't square is dropped with an error. When the cookie doesn't resolve, the
    // stored ID stays as it is.
    if (Texture* cookie = GetCookie())
    {
        const bool cube = cookie->GetDimension() == kTexDimCube;
        const bool point = d.m_Type == static_cast<int32_t>(LightType::kPoint);
        if (cube != point)
            d.m_Cookie = 0;
        else if (d.m_Type == static_cast<int32_t>(LightType::kSpot) &&
                 cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            d.m_Cookie = 0;
            ErrorStringObject(LightCpp::kSquareCookieError, GetInstanceID());
        }
    }
    d.Validate();
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UnshareLightData();
    m_Data->m_OwnerID = GetInstanceID();
    // Only an enabled light on an active object refreshes its matrices here, and only when the
    // lowest bit of the mode is clear. AddToManager refreshes them as well, whatever the mode was.
    if ((static_cast<uint32_t>(mode) & 1u) == 0 && GetEnabled() && IsActive())
        UpdateMatrices();
    // Comes after the matrices, as the derived values are computed from them.
    Precalc();
    m_Data->UpdateCookieRecord(GetCookie());
    if (LightManager* manager = GetLightManagerPtr())
        manager->DirtyLight(*this);
}

void Light::AddToManager()
{
    UnshareLightData();
    m_Data->m_OwnerID = GetInstanceID();
    UpdateMatrices();
    // The matrices changed: the record follows them.
    Precalc();
    // The membership test keeps a repeated call from adding the light twice, while the matrices
    // and derived values above are still refreshed.
    if (LightManager* manager = GetLightManagerPtr(); manager != nullptr && !IsInManager())
        manager->AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    if (LightManager* manager = GetLightManagerPtr(); manager != nullptr && IsInManager())
        manager->RemoveLight(*this);
    RemoveHaloAndFlare();
}

void Light::RemoveHaloAndFlare()
{
    // The hook runs before the handles are wiped, so it can still read them. The handles are reset
    // even without hooks: 0 stands for no halo and -1 for no flare.
    if (const LensEffectHooks* hooks = GetLensEffectHooks())
        hooks->removeLight(*this);
    m_HaloHandle = 0;
    m_FlareHandle = -1;
}

void Light::UpdateHalo()
{
    if (const LensEffectHooks* hooks = GetLensEffectHooks())
        hooks->updateHalo(*this);
    else
        m_HaloHandle = 0;
}

void Light::UpdateFlare()
{
    if (const LensEffectHooks* hooks = GetLensEffectHooks())
        hooks->updateFlare(*this);
    else
        m_FlareHandle = -1;
}

ColorRGBAf Light::DisplayColorInGamma() const
{
    ColorRGBAf color = m_Data->GetDisplayColor();
    // Only red, green and blue go through the curve; alpha passes unchanged. In gamma colour space
    // the colour is returned as it is.
    if (GetActiveColorSpace() == LightCpp::kLinearColorSpace)
        color = ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b),
                           color.a);
    return color;
}

uint32_t Light::LayerBit() const
{
    // Masking with 31 keeps the shift within 32 bits; layer 5 gives 32. The light must have a game
    // object.
    return 1u << (GetGameObject().GetLayer() & 31u);
}

void Light::SetFlare(Object* flare)
{
    // The flare isn't part of the shared record, so nothing is unshared or marked dirty; only the
    // flare entry follows.
    m_Flare = PPtr<Object>(flare);
    UpdateFlare();
}

void Light::UpdateMatrices()
{
    // Without a game object or transform the old matrices stay, and the early return comes before
    // a copy of the record could be made. The matrices taken below leave out the object's scale.
    if (GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr)
        return;
    UnshareLightData();
    m_Data->UpdateMatrices(transform->GetLocalToWorldMatrixNoScale(), transform->GetWorldToLocalMatrixNoScale());
}

void Light::Precalc()
{
    UnshareLightData();
    // The record's Precalc isn't handed the texture, so the flag has to be current before it runs.
    m_Data->m_HasCookie = GetCookie() != nullptr;
    m_Data->Precalc(LightCpp::LightsUseLinearIntensity());
    UpdateHalo();
    UpdateFlare();
}

void Light::Changed()
{
    // This only marks the light. Setters whose value feeds derived data call Precalc as well.
    if (LightManager* manager = GetLightManagerPtr())
        manager->DirtyLight(*this);
}

ColorRGBAf Light::GetFinalColor(bool linearIntensity)
{
    // This getter writes: the record keeps the colour computed for the caller's flag, which may
    // differ from the one Precalc used.
    UnshareLightData();
    m_Data->UpdateFinalColor(linearIntensity);
    return m_Data->m_FinalColor;
}

Texture* Light::GetCookie() const
{
    return PPtr<Texture>(m_Data->m_Cookie).Resolve();
}

void Light::SetCookie(Texture* cookie)
{
    UnshareLightData();
    m_Data->m_Cookie = cookie != nullptr ? cookie->GetInstanceID() : 0;
    CheckConsistency();
    // The cookie is looked up again instead of using the argument, because CheckConsistency may
    // have dropped it: a 2D texture given to a point light leaves no cookie here.
    m_Data->UpdateCookieRecord(GetCookie());
    Changed();
    Precalc();
}

void Light::SetType(LightType type)
{
    UnshareLightData();
    m_Data->m_Type = static_cast<int32_t>(type);
    // Must precede Precalc, which looks up the cookie again: the new type may have cost the light
    // its cookie.
    CheckConsistency();
    Changed();
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_Data->m_Color = color;
    Changed();
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    m_Data->m_Intensity = std::max(intensity, 0.0f);
    Changed();
    Precalc();
}

void Light::SetRange(float range)
{
    UnshareLightData();
    // Written as a > test so that NaN ends at 0 along with negative values.
    m_Data->m_Range = range > 0.0f ? range : 0.0f;
    Changed();
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    UnshareLightData();
    // Stored as given; CheckConsistency runs over the record before Precalc derives anything from
    // the angle.
    m_Data->m_SpotAngle = angle;
    CheckConsistency();
    Changed();
    Precalc();
}

void Light::SetInnerSpotAngle(float angle)
{
    UnshareLightData();
    m_Data->m_InnerSpotAngle = angle;
    CheckConsistency();
    Changed();
    Precalc();
}

void Light::SetCookieSize(float size)
{
    UnshareLightData();
    m_Data->m_CookieSize = size;
    CheckConsistency();
    Changed();
    Precalc();
}

void Light::SetDrawHalo(bool draw)
{
    UnshareLightData();
    m_Data->m_DrawHalo = draw;
    Changed();
    // The halo is refreshed directly, sparing a full Precalc for a flag that leaves the other
    // derived values alone.
    UpdateHalo();
}

void Light::SetBounceIntensity(float intensity)
{
    UnshareLightData();
    m_Data->m_BounceIntensity = std::max(intensity, 0.0f);
    Changed();
}

void Light::SetShadowType(int32_t type)
{
    UnshareLightData();
    m_Data->m_Shadows.m_Type = type;
    // The shadow setters stop at Changed and run neither CheckConsistency nor Precalc, so the
    // values go into the record as given.
    Changed();
}

void Light::SetShadowStrength(float strength)
{
    UnshareLightData();
    m_Data->m_Shadows.m_Strength = strength;
    Changed();
}

void Light::SetShadowBias(float bias)
{
    UnshareLightData();
    m_Data->m_Shadows.m_Bias = bias;
    Changed();
}

void Light::SetShadowNormalBias(float bias)
{
    UnshareLightData();
    m_Data->m_Shadows.m_NormalBias = bias;
    Changed();
}

void Light::SetShadowNearPlane(float nearPlane)
{
    UnshareLightData();
    m_Data->m_Shadows.m_NearPlane = nearPlane;
    Changed();
}

void Light::SetCullingMask(uint32_t mask)
{
    UnshareLightData();
    // With a mask of 0, IsLightCullable turns the light down whatever mask it is compared with.
    m_Data->m_CullingMask = mask;
    Changed();
}

void Light::SetRenderMode(LightRenderMode mode)
{
    UnshareLightData();
    // A directional light set to kNotImportant drops out of the search in
    // FindBrightestDirectionalLight.
    m_Data->m_RenderMode = static_cast<int32_t>(mode);
    Changed();
}

void Light::SetAreaSize(const Vector2f& size)
{
    UnshareLightData();
    m_Data->m_AreaSize = size;
    CheckConsistency();
    Changed();
    Precalc();
}

void Light::SetColorTemperature(float kelvin, bool use)
{
    UnshareLightData();
    // Value and switch are set together, so Precalc runs once and never sees one without the
    // other.
    m_Data->m_ColorTemperature = kelvin;
    m_Data->m_UseColorTemperature = use;
    Changed();
    Precalc();
}

void Light::SetLightmapping(int32_t bakeType)
{
    UnshareLightData();
    // GetBakeClass reads the baking output and not this field, so the two are set separately.
    m_Data->m_Lightmapping = bakeType;
    CheckConsistency();
    Changed();
}

void Light::SetBakingOutput(const LightBakingOutput& output)
{
    UnshareLightData();
    // Decides the light's bake class: with isBaked true and type kBaked, IsLightCullable rejects
    // the light from then on.
    m_Data->m_BakingOutput = output;
    Changed();
}

void Light::SetBoundingSphereOverride(const Vector4f& sphere, bool use)
{
    UnshareLightData();
    // The sphere is stored even when use is false.
    m_Data->m_BoundingSphereOverride = sphere;
    m_Data->m_UseBoundingSphereOverride = use;
    Changed();
}
