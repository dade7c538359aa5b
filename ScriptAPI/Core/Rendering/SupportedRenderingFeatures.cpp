/*
 * Answers the engine's lighting queries from one shared active instance, made on demand by
 * get_active. Each ByRef entry computes its result from that instance's flags and writes it
 * through the caller's address. The mixed-mode query builds on the bake-type check, so taking away
 * baked or mixed bakes also turns every mixed-lighting mode down there.
 */
#include "ScriptAPI/Core/Rendering/SupportedRenderingFeatures.h"

namespace QuarnEngine::Rendering
{
using ScriptRuntime::Ref;

namespace
{
using MixedModes = SupportedRenderingFeatures::LightmapMixedBakeModes;

// Where a query's answer goes: scripts may pass any address, the engine always a valid one.
template <class Answer> Answer& AnswerAt(void* address)
{
    if (address == nullptr)
        ScriptRuntime::ThrowNullReference();
    return *static_cast<Answer*>(address);
}

// Asking for 0 is true for any mask, so LightmapsMode::NonDirectional always counts as supported.
// With supported 5 and asked 2 the result is 5 & 2 = 0, hence false.
bool HasAllBits(int32_t supported, int32_t asked)
{
    return (supported & asked) == asked;
}

// Bake types 5 (Mixed and Realtime) refuse Mixed because Baked is missing; types 7 refuse it too
// once the mixed-lighting modes are None.
bool BakeTypeSupported(SupportedRenderingFeatures& features, LightmapBakeType bakeType)
{
    const int32_t supported = static_cast<int32_t>(features.get_lightmapBakeTypes());
    // Mixed lights bake like baked ones and need a mixed-lighting mode to run in.
    if (bakeType == LightmapBakeType::Mixed &&
        (!HasAllBits(supported, static_cast<int32_t>(LightmapBakeType::Baked)) ||
         features.get_mixedLightingModes() == MixedModes::None))
        return false;
    return HasAllBits(supported, static_cast<int32_t>(bakeType));
}

bool MixedModeSupported(SupportedRenderingFeatures& features, MixedLightingMode mode)
{
    if (!BakeTypeSupported(features, LightmapBakeType::Mixed))
        return false;
    const int32_t supported = static_cast<int32_t>(features.get_mixedLightingModes());
    // The modes number 0, 1, 2 while their flags are 1, 2, 4, so each is mapped by name rather
    // than cast.
    switch (mode)
    {
        case MixedLightingMode::IndirectOnly:
            return HasAllBits(supported, static_cast<int32_t>(MixedModes::IndirectOnly));
        case MixedLightingMode::Subtractive:
            return HasAllBits(supported, static_cast<int32_t>(MixedModes::Subtractive));
        case MixedLightingMode::Shadowmask:
            return HasAllBits(supported, static_cast<int32_t>(MixedModes::Shadowmask));
    }
    return false;
}

MixedLightingMode FallbackMode(SupportedRenderingFeatures& features)
{
    const int32_t defaults = static_cast<int32_t>(features.get_defaultMixedLightingModes());
    // The default modes win only if set and wholly supported; defaults 4 with supported 3 fall
    // through to the search below.
    if (defaults != 0 && HasAllBits(static_cast<int32_t>(features.get_mixedLightingModes()), defaults))
    {
        if (defaults == static_cast<int32_t>(MixedModes::Shadowmask))
            return MixedLightingMode::Shadowmask;
        if (defaults == static_cast<int32_t>(MixedModes::Subtractive))
            return MixedLightingMode::Subtractive;
        // Reached for IndirectOnly alone and for any combination of flags, such as 6.
        return MixedLightingMode::IndirectOnly;
    }
    if (MixedModeSupported(features, MixedLightingMode::Shadowmask))
        return MixedLightingMode::Shadowmask;
    if (MixedModeSupported(features, MixedLightingMode::Subtractive))
        return MixedLightingMode::Subtractive;
    // Last resort, given without a support check.
    return MixedLightingMode::IndirectOnly;
}
} // namespace

Ref<SupportedRenderingFeatures> SupportedRenderingFeatures::get_active()
{
    if (s_Active == nullptr)
        s_Active = ScriptRuntime::New<SupportedRenderingFeatures>();
    return s_Active;
}

void SupportedRenderingFeatures::set_active(Ref<SupportedRenderingFeatures> value)
{
    // Null is swapped for a fresh instance with the default flags, so the queries that follow
    // still have one to read.
    s_Active = value != nullptr ? value : ScriptRuntime::New<SupportedRenderingFeatures>();
}

void SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef(LightmapBakeType bakeType, void* isSupportedPtr)
{
    AnswerAt<bool>(isSupportedPtr) = BakeTypeSupported(*get_active(), bakeType);
}

void SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef(MixedLightingMode mixedMode, void* isSupportedPtr)
{
    AnswerAt<bool>(isSupportedPtr) = MixedModeSupported(*get_active(), mixedMode);
}

void SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(LightmapsMode mode, void* isSupportedPtr)
{
    AnswerAt<bool>(isSupportedPtr) =
        HasAllBits(static_cast<int32_t>(get_active()->get_lightmapsModes()), static_cast<int32_t>(mode));
}

void SupportedRenderingFeatures::FallbackMixedLightingModeByRef(void* fallbackModePtr)
{
    AnswerAt<int32_t>(fallbackModePtr) = static_cast<int32_t>(FallbackMode(*get_active()));
}
} // namespace QuarnEngine::Rendering
