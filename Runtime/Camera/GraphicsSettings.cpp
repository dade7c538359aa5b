/*
 * Holds the project-wide graphics settings: built-in shader choices, three hardware tiers,
 * preloaded variant collections, transparency sorting and light flags. Transfer reads and writes
 * them, CheckConsistency brings tier values into range, and the getters map out-of-range indices
 * to an existing entry. Other systems plug in through three replaceable function pointers for
 * variant warm-up, the pipeline's default material and the light refresh. Device set-up selects
 * the shader defines of the platform and hooks the preloading of collections to the callback for
 * loaded managers. A helper at the end keeps a material in step with a built-in shader entry.
 */
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptableRenderLoop/RenderPipelineDefaultMaterials.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(GraphicsSettings, 30, "", TypeFlags::None)

namespace GraphicsSettingsCpp
{
// The default warm-up handler. An object of another type is ignored, since the preload list
// carries bare instance IDs that may resolve to anything.
void WarmVariantCollection(Object& object)
{
    if (ShaderVariantCollection* collection = DynamicObjectCast<ShaderVariantCollection>(&object))
        collection->WarmUp(false);
}
// These hooks are shared by the whole process rather than stored per settings object. Each may be
// null, and its users test for that before calling.
GraphicsSettings::VariantCollectionWarmUp s_WarmUp = &WarmVariantCollection;
GraphicsSettings::PipelineDefaultMaterialSource s_PipelineMaterial = nullptr;
GraphicsSettings::LightsRefresh s_LightsRefresh = nullptr;
constexpr int32_t kPipelineSpriteMaterialKind = 7;

void RefreshLights(bool linearIntensity)
{
    if (s_LightsRefresh != nullptr)
        s_LightsRefresh(linearIntensity);
}

// Fetches the settings when the callback runs instead of capturing a pointer, so it works on
// whichever object is in the manager slot by then.
void PreloadLoadedSettingsCollections()
{
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->PreloadShaderVariantCollections();
}
} // namespace GraphicsSettingsCpp

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

void GraphicsSettings::InitializeClass()
{
    // The render manager is created during this class's set-up, so it exists once the class is
    // initialised.
    CreateRenderManager();
    SetPipelineDefaultMaterialSource(&GetRenderPipelineDefaultMaterialID);
}

void GraphicsSettings::CleanupClass()
{
    SetPipelineDefaultMaterialSource(nullptr);
}

// The stored order differs from the type numbering for 2 and 3, and for 4 and 5.
template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(12);
    transfer.Transfer(m_Builtin[kBuiltinShaderDeferredShading], "m_Deferred");
    transfer.Transfer(m_Builtin[kBuiltinShaderDeferredReflections], "m_DeferredReflections");
    transfer.Transfer(m_Builtin[kBuiltinShaderScreenSpaceShadows], "m_ScreenSpaceShadows");
    transfer.Transfer(m_Builtin[kBuiltinShaderLegacyDeferredLighting], "m_LegacyDeferred");
    transfer.Transfer(m_Builtin[kBuiltinShaderDepthNormals], "m_DepthNormals");
    transfer.Transfer(m_Builtin[kBuiltinShaderMotionVectors], "m_MotionVectors");
    transfer.Transfer(m_Builtin[kBuiltinShaderLightHalo], "m_LightHalo");
    transfer.Transfer(m_Builtin[kBuiltinShaderLensFlare], "m_LensFlare");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    transfer.Transfer(m_CustomRenderPipeline, "m_CustomRenderPipeline");
    // A remapping transfer visits only the object references above; the plain values from here on
    // are skipped.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_TransparencySortMode, "m_TransparencySortMode");
        transfer.Transfer(m_TransparencySortAxis, "m_TransparencySortAxis");
        // Tiers count from 0 in memory but from 1 in the stored names: m_Tiers[0] is Tier1.
        transfer.Transfer(m_Tiers[0], "m_TierSettings_Tier1");
        transfer.Transfer(m_Tiers[1], "m_TierSettings_Tier2");
        transfer.Transfer(m_Tiers[2], "m_TierSettings_Tier3");
        transfer.Transfer(m_ShaderDefines, "m_ShaderDefinesPerShaderCompiler");
        // The flags pass through locals so that a read can be compared with the current members.
        // Reading straight into the members would lose the old values, and with them the knowledge
        // of whether lights need a refresh.
        bool linear = m_LightsUseLinearIntensity;
        bool temperature = m_LightsUseColorTemperature;
        transfer.Transfer(linear, "m_LightsUseLinearIntensity");
        transfer.Transfer(temperature, "m_LightsUseColorTemperature");
        transfer.Transfer(m_LogWhenShaderIsCompiled, "m_LogWhenShaderIsCompiled");
        if constexpr (TransferFunction::IsReadingAny())
        {
            // Loaded lights follow a changed flag; reading the same values again refreshes nothing.
            if (linear != m_LightsUseLinearIntensity)
            {
                m_LightsUseLinearIntensity = linear;
                GraphicsSettingsCpp::RefreshLights(linear);
            }
            // Handled after the linear flag, so this refresh already passes the newly read linear
            // value. When both flags change, the lights are refreshed twice.
            if (temperature != m_LightsUseColorTemperature)
            {
                m_LightsUseColorTemperature = temperature;
                GraphicsSettingsCpp::RefreshLights(m_LightsUseLinearIntensity);
            }
            // Data of version 10 or older predates the light flags' meaning.
            if (transfer.IsVersionAtMost(10))
                m_LightsUseLinearIntensity = m_LightsUseColorTemperature = false;
        }
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(GraphicsSettings)

void GraphicsSettings::Reset()
{
    // Shader references, the always-included list, the sprite material and the custom pipeline are
    // not touched here; of the built-in entries only the mode is set.
    Super::Reset();
    for (BuiltinShaderSettings& entry : m_Builtin)
        entry.m_Mode = 1;
    m_PreloadedShaders.clear();
    for (TierGraphicsSettings& tier : m_Tiers)
        tier = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0.0f, 0.0f, 1.0f);
    m_LightsUseLinearIntensity = m_LightsUseColorTemperature = m_LogWhenShaderIsCompiled = false;
}

// An invalid path or HDR mode falls back to 1 instead of the nearest limit, because these are
// choices and not amounts: path 4 becomes 1, not 3. The CPU usage is an amount and is clamped, so
// 130 becomes 100.
void GraphicsSettings::CheckConsistency()
{
    Super::CheckConsistency();
    for (TierGraphicsSettings& tier : m_Tiers)
    {
        if (tier.renderingPath < 0 || tier.renderingPath > 3)
            tier.renderingPath = 1;
        if (tier.hdrMode < 1 || tier.hdrMode > 2)
            tier.hdrMode = 1;
        tier.realtimeGICPUUsage = std::clamp(tier.realtimeGICPUUsage, 0, 100);
    }
}

// Valid types run from 1 to kBuiltinShaderTypeCount - 1. Anything else, 0 included, yields the
// deferred shading entry, so the reference is always usable.
const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t type) const
{
    return m_Builtin[type >= 1 && type < kBuiltinShaderTypeCount ? type : kBuiltinShaderDeferredShading];
}

// Same fallback as the const getter, so writing through an out-of-range type changes the deferred
// shading entry.
BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettingsForEdit(int32_t type)
{
    return m_Builtin[type >= 1 && type < kBuiltinShaderTypeCount ? type : kBuiltinShaderDeferredShading];
}

// Takes a zero-based tier and clamps it: -1 gives the first tier and 5 the third.
const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int32_t tier) const
{
    return m_Tiers[std::clamp(tier, 0, 2)];
}

TierGraphicsSettings& GraphicsSettings::GetTierSettingsForEdit(int32_t tier)
{
    return m_Tiers[std::clamp(tier, 0, 2)];
}

const TierGraphicsSettings& GraphicsSettings::GetActiveTierSettings() const
{
    return GetTierSettings(GetGraphicsCaps().m_ActiveTier);
}

// Copies the first entry stored for the platform into m_CurrentDefines. Without a match the
// earlier selection stays. The argument is returned either way, so the result does not tell
// whether an entry was found.
int32_t GraphicsSettings::SelectPlatformShaderDefines(int32_t shaderPlatform)
{
    for (const PlatformShaderDefines& entry : m_ShaderDefines)
    {
        if (entry.shaderPlatform == shaderPlatform)
        {
            m_CurrentDefines = entry;
            break;
        }
    }
    return shaderPlatform;
}

// Returns an instance ID, with 0 meaning none. The pipeline's material takes precedence; the
// stored sprite material is used when no source is installed or the source answers 0.
int32_t GraphicsSettings::GetDefaultSpriteMaterial(bool noneRequested) const
{
    using namespace GraphicsSettingsCpp;
    if (noneRequested)
        return 0;
    if (s_PipelineMaterial != nullptr)
        if (const int32_t material = s_PipelineMaterial(kPipelineSpriteMaterialKind); material != 0)
            return material;
    return m_SpritesDefaultMaterial.instanceID;
}

// Replaces the whole list but warms nothing up; that happens when PreloadShaderVariantCollections
// runs.
void GraphicsSettings::SetPreloadedShaders(const dynamic_array<int32_t>& instanceIDs)
{
    m_PreloadedShaders.clear();
    for (int32_t id : instanceIDs)
        m_PreloadedShaders.push_back(NamedObjectReference<ShaderVariantCollectionReferenceTag>{id});
}

// References that resolve to no object are skipped, and a null warm-up handler turns preloading
// off altogether.
void GraphicsSettings::PreloadShaderVariantCollections() const
{
    using namespace GraphicsSettingsCpp;
    if (s_WarmUp == nullptr)
        return;
    for (const auto& reference : m_PreloadedShaders)
        if (Object* collection = InstanceIDToObject(reference.instanceID))
            s_WarmUp(*collection);
}

void GraphicsSettings::SetVariantCollectionWarmUp(VariantCollectionWarmUp warmUp)
{
    GraphicsSettingsCpp::s_WarmUp = warmUp;
}

GraphicsSettings::VariantCollectionWarmUp GraphicsSettings::GetVariantCollectionWarmUp()
{
    return GraphicsSettingsCpp::s_WarmUp;
}

void GraphicsSettings::SetPipelineDefaultMaterialSource(PipelineDefaultMaterialSource source)
{
    GraphicsSettingsCpp::s_PipelineMaterial = source;
}

void GraphicsSettings::SetLightsRefresh(LightsRefresh refresh)
{
    GraphicsSettingsCpp::s_LightsRefresh = refresh;
}

// Does nothing without a settings object, in which case the preload callback is not registered
// either.
void InitializeGraphicsSettingsForDevice(int32_t rendererType)
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return;
    CallbackArray<>& loaded = GetGlobalCallbacks().globalGameManagersLoaded;
    // The check keeps repeated calls, such as one for each device set-up, from registering the
    // callback twice and warming every collection again.
    if (!loaded.IsRegistered(&GraphicsSettingsCpp::PreloadLoadedSettingsCollections))
        loaded.Register(&GraphicsSettingsCpp::PreloadLoadedSettingsCollections);
    settings->SelectPlatformShaderDefines(static_cast<int32_t>(GetShaderCompilerPlatform(rendererType)));
}

// The cast is unchecked, so the slot must hold a GraphicsSettings or null; null passes through and
// callers test for it.
GraphicsSettings* GetGraphicsSettingsPtr()
{
    return static_cast<GraphicsSettings*>(GetManagerPtrFromContext(kGraphicsSettingsSlot));
}

// Brings the slot's material in line with the entry's shader, creating the material on first use.
// If the shader does not resolve or has too few passes, the slot keeps what it had. The entry's
// mode is not consulted here.
void UpdateBuiltinShaderMaterial(const BuiltinShaderSettings& entry, PPtr<Material>& slot, int32_t minimumPasses)
{
    // The hidden, unsaved kind of object the engine makes for itself.
    constexpr uint32_t kBuiltinMaterialHideFlags = 61;
    Shader* shader = PPtr<Shader>(entry.m_Shader.instanceID).Resolve();
    if (shader == nullptr)
        return;
    const ShaderLabShader* form = shader->GetShaderLabShader();
    // The order of the tests matters: the active subshader is asked for only once the form exists
    // and has at least one subshader. With minimumPasses 2, a shader whose active subshader has
    // one pass is reported and rejected.
    const bool enoughPasses = form != nullptr && form->GetSubShaderCount() > 0 &&
                              form->GetActiveSubShader().GetPassCount() >= minimumPasses;
    QUARN_FAIL_RETURN_VOID_IF(
        !enoughPasses, Format("This custom render path shader needs to have at least %i passes.", minimumPasses).c_str(),
        shader->GetInstanceID());
    // An existing material is reused, so pointers to it held elsewhere stay valid; its shader is
    // set only when it differs.
    if (Material* material = slot.Resolve())
    {
        if (material->GetShader() != shader)
            material->SetShader(shader);
        return;
    }
    Material* material = Material::CreateMaterial(shader->GetName(), shader);
    if (material == nullptr)
        return;
    // Flags are set before the material goes into the slot, so users of the slot never see it
    // without them.
    material->SetHideFlags(kBuiltinMaterialHideFlags);
    slot = PPtr<Material>(material);
}
