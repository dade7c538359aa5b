// What the render pipeline supports of the lighting features, as the engine asks it by name: the
// defaults (realtime GI on until a pipeline says otherwise), a pipeline's own instance, mixed bakes
// depending on baked ones, the fallback mixed-lighting mode, and the defaults back after clean-up.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "ScriptAPI/Core/Rendering/RenderPipeline.h"
#include "ScriptAPI/Core/Rendering/SupportedRenderingFeatures.h"

namespace SupportedRenderingFeaturesScriptTests
{
using QuarnEngine::LightmapBakeType;
using QuarnEngine::LightmapsMode;
using QuarnEngine::MixedLightingMode;
using QuarnEngine::Rendering::RenderPipelineManager;
using QuarnEngine::Rendering::SupportedRenderingFeatures;
using MixedModes = SupportedRenderingFeatures::LightmapMixedBakeModes;
using Proxy = Scripting::QuarnEngine::Rendering::SupportedRenderingFeaturesProxy;

// The active features are state of the whole process, not of a fixture object, so each test here
// sets its own and relies on the tear-down to clear them.
class SupportedRenderingFeaturesTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void TearDown() override
    {
        // Goes before the base tear-down, while the script runtime the features live in is still
        // up. It puts the defaults back; without it the last set_active of one test would decide
        // the answers in the next.
        RenderPipelineManager::CleanupRenderPipeline();
        ScriptAPIFixture::TearDown();
    }

    // Builds features from raw flag sums. For bake types 1 is mixed, 2 baked and 4 realtime; for
    // mixed modes 1 is indirect only, 2 subtractive and 4 shadowmask. Bake types 3 therefore mean
    // baked and mixed without realtime. The result has no effect until it is passed to set_active.
    static ScriptRuntime::Ref<SupportedRenderingFeatures> Features(int32_t bakeTypes, int32_t mixedModes,
                                                                 int32_t defaultMixedModes = 0)
    {
        auto features = ScriptRuntime::New<SupportedRenderingFeatures>();
        features->set_lightmapBakeTypes(static_cast<LightmapBakeType>(bakeTypes));
        features->set_mixedLightingModes(static_cast<MixedModes>(mixedModes));
        features->set_defaultMixedLightingModes(static_cast<MixedModes>(defaultMixedModes));
        return features;
    }
    // The engine's call by name.
    static bool BakeTypeSupported(LightmapBakeType bakeType)
    {
        bool answer = false;
        ScriptingExceptionPtr exception = nullptr;
        // The bake type crosses as a plain integer and the answer comes back through a pointer. An
        // exception would be reported in the last argument, so it is checked before the answer is
        // used.
        Proxy::IsLightmapBakeTypeSupportedByRef(static_cast<int32_t>(bakeType), &answer, &exception);
        EXPECT_EQ(exception, nullptr);
        return answer;
    }
};

TEST_F(SupportedRenderingFeaturesTest, RealtimeGIFollowsTheActiveFeaturesAndTheSettingsSwitch)
{
    GISettings settings;
    settings.m_EnableRealtimeLightmaps = true;
    EXPECT_TRUE(IsRealtimeGIEnabled(settings)) << "the defaults support realtime bakes";
    settings.m_EnableRealtimeLightmaps = false;
    EXPECT_FALSE(IsRealtimeGIEnabled(settings));

    settings.m_EnableRealtimeLightmaps = true;
    // Bake type 2 is baked alone, so realtime GI is off although the settings switch is still on:
    // both have to agree.
    SupportedRenderingFeatures::set_active(Features(2, 7));
    EXPECT_FALSE(IsRealtimeGIEnabled(settings)) << "a pipeline that bakes only";
    RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_TRUE(IsRealtimeGIEnabled(settings)) << "the defaults are back with the pipeline gone";
}

TEST_F(SupportedRenderingFeaturesTest, BakeTypesAndMixedModesAnswerAsTheFlagsSay)
{
    struct Case
    {
        const char* name;
        int32_t bakeTypes;
        int32_t mixedModes;
        bool realtime, baked, mixed;
        bool indirectOnly, subtractive, shadowmask;
    };
    // Mixed needs its own flag, the baked flag and at least one mixed mode. In the second row 5 is
    // 4 + 1, realtime and mixed; with baked missing, Mixed fails and takes all three modes with
    // it, even though the mode flags are 7. In the third row 3 is 2 + 1, but the mode flags are 0,
    // so Mixed fails again while Baked holds.
    const Case cases[] = {
        {"the defaults", 7, 7, true, true, true, true, true, true},
        {"mixed without baked", 5, 7, true, false, false, false, false, false},
        {"mixed without a mixed mode", 3, 0, false, true, false, false, false, false},
        {"shadowmask only", 3, 4, false, true, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each pass replaces the features of the pass before, so no clean-up is needed between
        // cases.
        SupportedRenderingFeatures::set_active(Features(c.bakeTypes, c.mixedModes));
        EXPECT_EQ(BakeTypeSupported(LightmapBakeType::Realtime), c.realtime);
        EXPECT_EQ(BakeTypeSupported(LightmapBakeType::Baked), c.baked);
        EXPECT_EQ(BakeTypeSupported(LightmapBakeType::Mixed), c.mixed);
        const std::pair<MixedLightingMode, bool> modes[] = {{MixedLightingMode::IndirectOnly, c.indirectOnly},
                                                            {MixedLightingMode::Subtractive, c.subtractive},
                                                            {MixedLightingMode::Shadowmask, c.shadowmask}};
        for (const auto& [mode, expected] : modes)
        {
            // Starts as the opposite of what is expected, so a call that leaves the output
            // untouched fails the check.
            bool answer = !expected;
            SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef(mode, &answer);
            EXPECT_EQ(answer, expected) << static_cast<int32_t>(mode);
        }
    }
}

TEST_F(SupportedRenderingFeaturesTest, TheFallbackModePrefersASupportedDefaultThenShadowmaskThenSubtractive)
{
    struct Case
    {
        const char* name;
        int32_t mixedModes;
        int32_t defaultModes;
        MixedLightingMode fallback;
    };
    // A default counts only if it is also supported. In the third row the default 4 is not among
    // the modes 3 (1 + 2), so the usual order applies: shadowmask is missing as well, and
    // subtractive is next. Indirect only is what remains when neither of the two is there.
    const Case cases[] = {
        {"no default, everything supported", 7, 0, MixedLightingMode::Shadowmask},
        {"a supported subtractive default", 7, 2, MixedLightingMode::Subtractive},
        {"an unsupported default", 3, 4, MixedLightingMode::Subtractive},
        {"indirect only", 1, 0, MixedLightingMode::IndirectOnly},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SupportedRenderingFeatures::set_active(Features(7, c.mixedModes, c.defaultModes));
        int32_t mode = -1;
        SupportedRenderingFeatures::FallbackMixedLightingModeByRef(&mode);
        EXPECT_EQ(mode, static_cast<int32_t>(c.fallback));
    }

    // The features of the last case are still active here. Features() never sets the lightmaps
    // modes, so this answer comes from what a new instance starts with.
    bool directional = false;
    SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(LightmapsMode::CombinedDirectional, &directional);
    EXPECT_TRUE(directional);
    // A null output pointer raises a script exception instead of crashing; RaisedBy runs the call
    // and hands back the class name of what was raised.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] {
                  SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(LightmapsMode::NonDirectional, nullptr);
              }).className,
              "NullReferenceException");
}
} // namespace SupportedRenderingFeaturesScriptTests
