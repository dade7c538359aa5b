#pragma once
// GraphicsSettings (class ID 30): the project's rendering configuration, loaded from the first data file into slot 6 of
// the manager table: the shader of each built-in rendering feature (or the feature off), the shaders and variant
// collections kept loaded, the default sprite material, the render pipeline asset (kept as stored: nothing on this host
// makes a scriptable pipeline, so the built-in one always renders), the cameras' default transparency sorting, the
// per-tier defaults and the per-platform shader defines. Stored at version 12; the shader references are instance IDs
// stored as "PPtr<Shader>" (the shader class lives with the shader system).
//
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Material;

// A reference kept as an instance ID and stored like a PPtr of the class Tag names.
template <class Tag> struct NamedObjectReference
{
    int32_t instanceID = 0;
    friend bool operator==(const NamedObjectReference&, const NamedObjectReference&) = default;
};
struct ShaderReferenceTag
{
    static const char* TypeString() { return "PPtr<Shader>"; }
};
struct ShaderVariantCollectionReferenceTag
{
    static const char* TypeString() { return "PPtr<ShaderVariantCollection>"; }
};
struct MaterialReferenceTag
{
    static const char* TypeString() { return "PPtr<Material>"; }
};
struct MonoBehaviourReferenceTag
{
    static const char* TypeString() { return "PPtr<MonoBehaviour>"; }
};
using ShaderReference = NamedObjectReference<ShaderReferenceTag>;

template <class Tag> struct TransferValueTraits<NamedObjectReference<Tag>> : DefaultTransferTraits<NamedObjectReference<Tag>>
{
    static constexpr size_t kMinimumStoredSize = 12;
    static const char* GetTypeString() { return Tag::TypeString(); }
    template <class TransferFunction> static void Transfer(NamedObjectReference<Tag>& value, TransferFunction& transfer)
    {
        int32_t instanceID = value.instanceID;
        transfer.TransferReference(instanceID, false);
        if constexpr (TransferFunction::IsReadingAny() || TransferFunction::IsRemapping())
            value.instanceID = instanceID;
    }
};

// Built-in shader types.
enum BuiltinShaderType : int32_t
{
    kBuiltinShaderDeferredShading = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferredLighting = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderMotionVectors = 5,
    kBuiltinShaderLightHalo = 6,
    kBuiltinShaderLensFlare = 7,
};
constexpr int32_t kBuiltinShaderTypeCount = 8;

struct BuiltinShaderSettings
{
    int32_t m_Mode = 1; // 0: the feature is off
    ShaderReference m_Shader;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Shader, "m_Shader");
    }
};

struct TierGraphicsSettings
{
    int32_t renderingPath = 0;
    int32_t hdrMode = 0;
    int32_t realtimeGICPUUsage = 0;
    bool useCascadedShadowMaps = false;
    bool prefer32BitShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;

    static const char* GetTypeString() { return "TierGraphicsSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderingPath, "renderingPath");
        transfer.Transfer(hdrMode, "hdrMode");
        transfer.Transfer(realtimeGICPUUsage, "realtimeGICPUUsage");
        transfer.Transfer(useCascadedShadowMaps, "useCascadedShadowMaps");
        transfer.Transfer(prefer32BitShadowMaps, "prefer32BitShadowMaps");
        transfer.Transfer(enableLPPV, "enableLPPV");
        transfer.Transfer(useHDR, "useHDR");
        transfer.Align();
    }
};

struct PlatformShaderDefines
{
    int32_t shaderPlatform = 0;
    uint32_t defines[3] = {}; // per tier, 32 define bits each

    static const char* GetTypeString() { return "PlatformShaderDefines"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(shaderPlatform, "shaderPlatform");
        static const char* const kNames[3] = {"defines_Tier1", "defines_Tier2", "defines_Tier3"};
        for (int32_t tier = 0; tier < 3; ++tier)
        {
            dynamic_array<uint32_t> bits(kMemTempAlloc);
            bits.push_back(defines[tier]);
            transfer.Transfer(bits, kNames[tier]);
            if constexpr (TransferFunction::IsReadingAny())
                defines[tier] = bits.empty() ? 0u : bits[0];
        }
    }
};

class GraphicsSettings final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);
    // The class's start-up hook: the render manager exists from here on (the camera class's
    // clean-up destroys it), and the default materials are asked from the active render pipeline
    // asset first; its clean-up takes that source away again.
    static void InitializeClass();
    static void CleanupClass();

    // Every mode 1 (shaders kept), no preloaded collections, the tiers zeroed, the default sorting.
    void Reset() override;
    // A tier's rendering path outside 0..3 is forward (1); its HDR mode outside 1..2 is 1; its GI CPU
    // usage is kept within 0..100.
    void CheckConsistency() override;

    // Types outside 1..7 give the deferred-shading entry.
    const BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t type) const;
    BuiltinShaderSettings& GetBuiltinShaderSettingsForEdit(int32_t type);
    // Tier index 0..2 (tiers 1 to 3); others are clamped.
    const TierGraphicsSettings& GetTierSettings(int32_t tier) const;
    TierGraphicsSettings& GetTierSettingsForEdit(int32_t tier);
    // The graphics capabilities' active tier.
    const TierGraphicsSettings& GetActiveTierSettings() const;
    const dynamic_array<ShaderReference>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    // 0 when none is requested; else the active render pipeline's sprite material when it supplies
    // one, else the stored one (instance IDs).
    int32_t GetDefaultSpriteMaterial(bool noneRequested = false) const;
    void SetStoredDefaultSpriteMaterial(int32_t instanceID) { m_SpritesDefaultMaterial.instanceID = instanceID; }
    int32_t GetCustomRenderPipeline() const { return m_CustomRenderPipeline.instanceID; }
    // The render-pipeline asset by instance ID (0: the built-in render loops).
    void SetCustomRenderPipeline(int32_t instanceID) { m_CustomRenderPipeline.instanceID = instanceID; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    Vector3f GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    bool GetLightsUseLinearIntensity() const { return m_LightsUseLinearIntensity; }
    void SetLightsUseLinearIntensity(bool linear) { m_LightsUseLinearIntensity = linear; }
    bool GetLightsUseColorTemperature() const { return m_LightsUseColorTemperature; }
    void SetLightsUseColorTemperature(bool use) { m_LightsUseColorTemperature = use; }
    bool GetLogWhenShaderIsCompiled() const { return m_LogWhenShaderIsCompiled; }
    // The first defines entry of the platform becomes the running one; without one it stays.
    int32_t SelectPlatformShaderDefines(int32_t shaderPlatform);
    const PlatformShaderDefines& GetCurrentPlatformShaderDefines() const { return m_CurrentDefines; }
    dynamic_array<PlatformShaderDefines>& GetShaderDefinesForEdit() { return m_ShaderDefines; }
    // Instance IDs of the preloaded variant collections, in order.
    void SetPreloadedShaders(const dynamic_array<int32_t>& instanceIDs);
    // Warms each preloaded collection that resolves, in order, through the installed warm-up.
    void PreloadShaderVariantCollections() const;

    // The shader system's warm-up of one loaded variant collection (it skips one already warm).
    using VariantCollectionWarmUp = void (*)(Object& collection);
    // The installed one is ShaderVariantCollection::WarmUp (objects of other classes are passed over).
    static void SetVariantCollectionWarmUp(VariantCollectionWarmUp warmUp);
    static VariantCollectionWarmUp GetVariantCollectionWarmUp();
    // The active render pipeline's default material of a kind (instance ID, 0 none); the class's
    // initialisation installs the render pipeline asset's getters (RenderPipelineDefaultMaterials.h).
    using PipelineDefaultMaterialSource = int32_t (*)(int32_t kind);
    static void SetPipelineDefaultMaterialSource(PipelineDefaultMaterialSource source);
    // Told when a read changes a light flag, with the linear-intensity setting then in force: the
    // camera class installs the refresh of every loaded light's final colour (LightHooks.h).
    using LightsRefresh = void (*)(bool linearIntensity);
    static void SetLightsRefresh(LightsRefresh refresh);

protected:
    ~GraphicsSettings() override = default;

private:
    BuiltinShaderSettings m_Builtin[kBuiltinShaderTypeCount];
    dynamic_array<ShaderReference> m_AlwaysIncludedShaders{kMemRenderer};
    dynamic_array<NamedObjectReference<ShaderVariantCollectionReferenceTag>> m_PreloadedShaders{kMemRenderer};
    NamedObjectReference<MaterialReferenceTag> m_SpritesDefaultMaterial;
    NamedObjectReference<MonoBehaviourReferenceTag> m_CustomRenderPipeline;
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis{0.0f, 0.0f, 1.0f};
    TierGraphicsSettings m_Tiers[3];
    dynamic_array<PlatformShaderDefines> m_ShaderDefines{kMemRenderer};
    bool m_LightsUseLinearIntensity = false;
    bool m_LightsUseColorTemperature = false;
    bool m_LogWhenShaderIsCompiled = false;
    PlatformShaderDefines m_CurrentDefines;
};

// The settings in slot 6, or null before they are loaded.
GraphicsSettings* GetGraphicsSettingsPtr();

// The graphics start-up's part: the loaded settings' variant collections are warmed when every
// global manager is loaded (registered once) and the device's shader defines are selected.
void InitializeGraphicsSettingsForDevice(int32_t rendererType);

// The minimum passes a built-in feature's shader must have in its active subshader.
constexpr int32_t kBuiltinShaderMinimumPasses[kBuiltinShaderTypeCount] = {2, 1, 2, 1, 1, 3, 1, 1};

// Keeps the material in `slot` (owned by the caller) drawing with the entry's shader: the slot's
// material takes the shader when it differs, an empty slot gets a new hidden material of it. An
// entry without a shader, or whose shader has fewer than `minimumPasses` passes (logged with the
// shader's instance ID), leaves the slot as it is.
void UpdateBuiltinShaderMaterial(const BuiltinShaderSettings& entry, PPtr<Material>& slot, int32_t minimumPasses);
