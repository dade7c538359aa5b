#pragma once
// QuarnEngine.Rendering.SupportedRenderingFeatures: what the active render pipeline supports of the
// lighting features, as the engine asks it by name with a result address. Until a pipeline replaces
// the active instance the defaults answer: realtime, baked and mixed bakes, every mixed-lighting mode,
// non-directional lightmaps. Main thread.
#include "ScriptAPI/Core/Object.h"

#include <cstdint>

namespace QuarnEngine
{
// Light bake types as flags; mixed bakes need baked ones.
enum class LightmapBakeType : int32_t
{
    Mixed = 1,
    Baked = 2,
    Realtime = 4,
};

// The mixed-lighting modes the engine reports.
enum class MixedLightingMode : int32_t
{
    IndirectOnly = 0,
    Subtractive = 1,
    Shadowmask = 2,
};

enum class LightmapsMode : int32_t
{
    NonDirectional = 0,
    CombinedDirectional = 1,
};

namespace Rendering
{
class SupportedRenderingFeatures final : public System::Object
{
    SCRIPT_CLASS(SupportedRenderingFeatures, System::Object)

public:
    // Mixed-lighting mode flags: 1 for IndirectOnly, 2 for Subtractive, 4 for Shadowmask.
    enum class LightmapMixedBakeModes : int32_t
    {
        None = 0,
        IndirectOnly = 1,
        Subtractive = 2,
        Shadowmask = 4,
    };

    // Made with the defaults on first use.
    static ScriptRuntime::Ref<SupportedRenderingFeatures> get_active();
    // Null puts a default instance back.
    static void set_active(ScriptRuntime::Ref<SupportedRenderingFeatures> value);

    LightmapMixedBakeModes get_defaultMixedLightingModes() { return m_DefaultMixedLightingModes; }
    void set_defaultMixedLightingModes(LightmapMixedBakeModes value) { m_DefaultMixedLightingModes = value; }
    LightmapMixedBakeModes get_mixedLightingModes() { return m_MixedLightingModes; }
    void set_mixedLightingModes(LightmapMixedBakeModes value) { m_MixedLightingModes = value; }
    LightmapBakeType get_lightmapBakeTypes() { return m_LightmapBakeTypes; }
    void set_lightmapBakeTypes(LightmapBakeType value) { m_LightmapBakeTypes = value; }
    LightmapsMode get_lightmapsModes() { return m_LightmapsModes; }
    void set_lightmapsModes(LightmapsMode value) { m_LightmapsModes = value; }

    // The engine's queries: each writes its answer (a bool, or the mode as a 32-bit integer) through
    // the address it is given.
    static void IsLightmapBakeTypeSupportedByRef(LightmapBakeType bakeType, void* isSupportedPtr);
    static void IsMixedLightingModeSupportedByRef(MixedLightingMode mixedMode, void* isSupportedPtr);
    static void IsLightmapsModeSupportedByRef(LightmapsMode mode, void* isSupportedPtr);
    static void FallbackMixedLightingModeByRef(void* fallbackModePtr);

    static inline ScriptRuntime::Ref<SupportedRenderingFeatures> s_Active;

private:
    LightmapMixedBakeModes m_DefaultMixedLightingModes = LightmapMixedBakeModes::None;
    LightmapMixedBakeModes m_MixedLightingModes = static_cast<LightmapMixedBakeModes>(7);
    LightmapBakeType m_LightmapBakeTypes = static_cast<LightmapBakeType>(7);
    LightmapsMode m_LightmapsModes = LightmapsMode::CombinedDirectional;
};
} // namespace Rendering
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::LightmapBakeType)
SCRIPT_ENUM(QuarnEngine::MixedLightingMode)
SCRIPT_ENUM(QuarnEngine::LightmapsMode)
SCRIPT_ENUM(QuarnEngine::Rendering::SupportedRenderingFeatures::LightmapMixedBakeModes)
