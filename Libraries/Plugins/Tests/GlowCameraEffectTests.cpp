// The glow camera effect: what its command buffer records for a number of blur passes and a down-sample
// factor (the targets of every blit, the offsets, the temporaries' size), the highlight buffer remade
// only when the size changes, the sample count chosen for each setting and path, the support check's
// messages, the presets, and how a chain composites its effects.
#include "Libraries/Plugins/Highlight/GlowShaderNames.h"
#include "Libraries/Plugins/Tests/GlowTestScene.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/Core/RenderTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsTests
{
namespace
{
using OstrevanPlugins::GlowCameraEffect;
using OstrevanPlugins::GlowPreset;
using OstrevanPlugins::PresetGlowCameraEffect;
using ScriptRuntime::Ref;
namespace Names = OstrevanPlugins::GlowShaderNames;
using Kind = RenderingCommandType;

// A blit's ends as names: "highlight" for the highlight buffer, "1" and "2" for the blur buffers.
struct BlitStep
{
    // Both ends hold what EndName returns, so the second blur pass of a run reads {"2", "1",
    // "blur"}.
    std::string from;
    std::string to;
    std::string material; // "blur", "cut" or "" (the plain copy)
    // Memberwise equality lets EXPECT_EQ compare a whole recorded sequence with an expected one,
    // order and length included.
    bool operator==(const BlitStep&) const = default;
};

// The blur buffers are temporaries, known in the command buffer by the property ID of their shader
// name, so the IDs are tested first. Whatever else carries a valid index counts as the highlight
// buffer, and a target with neither becomes "?", which matches no expected step.
std::string EndName(const CommandTargetRef& target)
{
    if (target.nameID == PropertyId(Names::kBlurBuffer1))
        return "1";
    if (target.nameID == PropertyId(Names::kBlurBuffer2))
        return "2";
    return target.index >= 0 ? "highlight" : "?";
}

// Needs a recorded command buffer, so OnPreRender has to have run first. The steps come back in
// recording order.
std::vector<BlitStep> Blits(const Ref<GlowCameraEffect>& effect)
{
    std::vector<BlitStep> steps;
    const RenderingCommandBuffer& native = NativeOf(effect->commandBuffer);
    for (const RecordedCommand& command : RecordedOf(native, Kind::Blit))
    {
        const auto blit = command.As<RenderingCommandPayload::Blit>();
        // A blit stores an index into the command buffer's own material list, and that list holds
        // instance IDs. A negative index means no material and becomes 0, which then falls through
        // to the "" name of the plain copy.
        const int32_t material = blit.materialIndex >= 0 ? native.GetMaterials()[blit.materialIndex] : 0;
        const char* name = material == effect->blurMaterial->GetInstanceID()  ? "blur"
                           : material == effect->cutMaterial->GetInstanceID() ? "cut"
                                                                               : "";
        steps.push_back({EndName(blit.source), EndName(blit.destination), name});
    }
    return steps;
}

// The values written to the blur offset global, in recording order. Other float globals are
// filtered out by name ID, so the result should hold one entry for each blur pass.
std::vector<float> Offsets(const Ref<QuarnEngine::Rendering::CommandBuffer>& buffer)
{
    std::vector<float> offsets;
    for (const RecordedCommand& command : RecordedOf(NativeOf(buffer), Kind::SetGlobalFloat))
        if (command.As<RenderingCommandPayload::SetGlobalFloat>().nameID == PropertyId(Names::kOffset))
            offsets.push_back(command.As<RenderingCommandPayload::SetGlobalFloat>().value);
    return offsets;
}

class GlowCameraEffectTest : public GlowSceneTest
{
protected:
    // The reference to the effect is dropped before the base fixture takes the scene down.
    void TearDown() override
    {
        m_Effect = nullptr;
        GlowSceneTest::TearDown();
    }
    // Calls the effect's callback directly: the commands are recorded without the camera rendering
    // a frame.
    void PreRender() { m_Effect->OnPreRender(); }

    Ref<PresetGlowCameraEffect> m_Effect;
};

// Each pass reads the buffer the previous one wrote. With 3 iterations the passes go 1 to 2, 2 to
// 1 and 1 to 2, so the cut reads 2; with 0 it reads the plain copy in 1. An odd count ends in
// buffer 2, an even one in buffer 1.
TEST_F(GlowCameraEffectTest, TheBlurAlternatesBetweenItsBuffersAndTheCutReadsTheLastOne)
{
    m_Effect = AddEffect();
    ASSERT_TRUE(GlowCameraEffect::IsGlowCamera(m_Camera));
    const BlitStep copy{"highlight", "1", ""};
    const struct
    {
        int32_t iterations;
        std::vector<BlitStep> blits;
    } cases[] = {
        {0, {copy, {"1", "highlight", "cut"}}},
        {1, {copy, {"1", "2", "blur"}, {"2", "highlight", "cut"}}},
        {3, {copy, {"1", "2", "blur"}, {"2", "1", "blur"}, {"1", "2", "blur"}, {"2", "highlight", "cut"}}},
    };
    // Pass i uses minimum spread + i * spread: 0.5, 0.75 and 1.0 for three passes. These values
    // are exact in binary, so the float vectors can be compared for equality.
    m_Effect->set_blurMinSpread(0.5f);
    m_Effect->set_blurSpread(0.25f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.iterations);
        m_Effect->set_iterations(c.iterations);
        // One effect serves all cases, so the comparisons below also require that a pre-render
        // replaces the earlier recording instead of adding to it.
        PreRender();
        EXPECT_EQ(Blits(m_Effect), c.blits);
        std::vector<float> offsets;
        for (int32_t i = 0; i < c.iterations; ++i)
            offsets.push_back(0.5f + 0.25f * static_cast<float>(i));
        EXPECT_EQ(Offsets(m_Effect->commandBuffer), offsets);
    }
    // This is the recording of the last case, the one with 3 iterations. The target must be set
    // and cleared before anything else is recorded.
    const std::vector<RecordedCommand> commands = Recorded(NativeOf(m_Effect->commandBuffer));
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, Kind::SetRenderTarget);
    EXPECT_EQ(commands[1].kind, Kind::ClearRenderTarget);
    const auto clear = commands[1].As<RenderingCommandPayload::ClearRenderTarget>();
    EXPECT_EQ(clear.color[3], 0.0f) << "transparent black";
    // Both temporaries are given back, and the last command of the buffer is one of these
    // releases, so no blit follows it.
    EXPECT_EQ(RecordedOf(NativeOf(m_Effect->commandBuffer), Kind::ReleaseTemporaryRT).size(), 2u);
    EXPECT_EQ(commands.back().kind, Kind::ReleaseTemporaryRT);
}

TEST_F(GlowCameraEffectTest, ADownsampleFactorThatIsNoPowerOfTwoIsRefusedWithAWarning)
{
    m_Effect = AddEffect();
    const struct
    {
        int32_t set;
        bool warns;
        int32_t kept;
        // Target width divided by the factor kept: 3 is refused, 4 stays, and 64 / 4 = 16.
        int32_t blurWidth; // of the 64 x 32 target
    } cases[] = {{3, true, 4, 16}, {0, true, 4, 16}, {1, false, 1, 64}, {8, false, 8, 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set);
        // Back to a known valid factor before the log capture starts, so that a refused value has
        // 4 to fall back on and only the set under test is counted.
        m_Effect->set_downsampleFactor(4);
        LogCapture log;
        m_Effect->set_downsampleFactor(c.set);
        EXPECT_EQ(log.GetEntries().size(), c.warns ? 1u : 0u);
        EXPECT_EQ(m_Effect->get_downsampleFactor(), c.kept);
        PreRender();
        const auto temporaries = RecordedOf(NativeOf(m_Effect->commandBuffer), Kind::GetTemporaryRT);
        ASSERT_EQ(temporaries.size(), 2u);
        // The width is read from the first temporary and the height from the second, so both are
        // covered: for factor 8 the sizes are 64 / 8 = 8 and 32 / 8 = 4.
        EXPECT_EQ(temporaries[0].As<RenderingCommandPayload::GetTemporaryRT>().desc.width, c.blurWidth);
        EXPECT_EQ(temporaries[1].As<RenderingCommandPayload::GetTemporaryRT>().desc.height, 32 / c.kept);
    }
}

TEST_F(GlowCameraEffectTest, TheHighlightBufferIsRemadeAtThePreRenderAfterAResizeAndKeptOtherwise)
{
    m_Effect = AddEffect();
    EXPECT_FALSE(m_Effect->highlightBuffer) << "made at the first pre-render";
    PreRender();
    // Held for the whole test, so that the later pointer comparisons tell whether the effect still
    // uses this same buffer.
    const Ref<QuarnEngine::RenderTexture> first = m_Effect->highlightBuffer;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_width(), 64);
    PreRender();
    EXPECT_EQ(m_Effect->highlightBuffer.Get(), first.Get());
    UseTarget(40, 20);
    EXPECT_EQ(m_Effect->highlightBuffer.Get(), first.Get()) << "not before the next pre-render";
    PreRender();
    ASSERT_NE(m_Effect->highlightBuffer.Get(), first.Get());
    EXPECT_EQ(m_Effect->highlightBuffer->get_width(), 40);
    EXPECT_EQ(m_Effect->highlightBuffer->get_height(), 20);
    // Disabling drops both buffers and takes the camera off the glow cameras, which is what
    // IsGlowCamera reports.
    m_Effect->OnDisable();
    EXPECT_FALSE(m_Effect->highlightBuffer);
    EXPECT_FALSE(m_Effect->commandBuffer);
    EXPECT_FALSE(GlowCameraEffect::IsGlowCamera(m_Camera));
}

// Setting 0 follows the quality setting, but only on the forward path; quality 0 and the deferred
// paths give 1 sample. Settings 1 to 4 give 1, 2, 4 and 8 whatever the path or quality, so setting
// 3 gives 4 even when deferred. Setting 5 is out of range and gives 1.
TEST_F(GlowCameraEffectTest, TheSampleCountFollowsTheSettingAndTheRenderingPath)
{
    m_Effect = AddEffect();
    ::Camera& native = GetNativeOfScriptObject<::Camera>(m_Camera.Get());
    // The quality setting is global state that outlives this test, so it is saved here and put
    // back after the loop. The checks in the loop are EXPECTs, which do not return early, so the
    // restore is reached when one fails.
    const int32_t savedQuality = QuarnEngine::QualitySettings::get_antiAliasing();
    const struct
    {
        int32_t setting;
        CameraRenderingPath path;
        int32_t quality;
        int32_t samples;
    } cases[] = {
        {0, kRenderingPathForward, 0, 1},       {0, kRenderingPathForward, 4, 4},
        {0, kRenderingPathDeferredShading, 4, 1}, {0, kRenderingPathDeferredLighting, 8, 1},
        {1, kRenderingPathForward, 8, 1},       {2, kRenderingPathForward, 0, 2},
        {3, kRenderingPathDeferredShading, 0, 4}, {4, kRenderingPathForward, 0, 8},
        {5, kRenderingPathForward, 8, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.setting << " " << c.path << " " << c.quality);
        m_Effect->set_antiAliasing(c.setting);
        native.SetRenderingPath(c.path);
        QuarnEngine::QualitySettings::set_antiAliasing(c.quality);
        if (c.path != kRenderingPathForward && m_Camera->get_actualRenderingPath() == QuarnEngine::RenderingPath::Forward)
            continue; // deferred paths not available on this device: nothing to compare
        if (QuarnEngine::QualitySettings::get_antiAliasing() != c.quality)
            continue; // no quality settings to follow here
        EXPECT_EQ(m_Effect->GetAntiAliasing(), c.samples);
    }
    QuarnEngine::QualitySettings::set_antiAliasing(savedQuality);
    native.SetRenderingPath(kRenderingPathForward);
}

TEST_F(GlowCameraEffectTest, EveryFailedCheckLogsItsOwnMessageOnlyWhenVerboseAndTheEffectStaysOff)
{
    // Headless, no glow shader runs; the cut shader is not even there.
    RemoveShader(Names::kCutShader);
    LogCapture log;
    // Kept in a local instead of m_Effect. The support check runs while the component is added, so
    // the capture has to be open before this call.
    const Ref<PresetGlowCameraEffect> effect = m_Camera->get_gameObject()->AddComponent<PresetGlowCameraEffect>();
    EXPECT_FALSE(effect->get_enabled());
    EXPECT_FALSE(GlowCameraEffect::IsGlowCamera(m_Camera));
    for (const char* text : {"opaque highlight shader", "transparent highlight shader", Names::kBlurShader,
                             Names::kCutShader, Names::kCompositeShader, "stays disabled"})
        EXPECT_TRUE(log.HasEntryContaining(text)) << text;
    EXPECT_FALSE(log.HasEntryContaining("format")) << "that check passed";
    // Counts the glow's own messages only, so that unrelated log entries cannot upset the exact
    // numbers below.
    const auto glowEntries = [&] {
        size_t count = 0;
        for (const CapturedLogEntry& entry : log.GetEntries())
            count += entry.message.find("Glow highlight") != core::string::npos ? 1 : 0;
        return count;
    };
    EXPECT_EQ(glowEntries(), 6u) << "five checks and the refusal";
    log.Clear();
    // Asking again repeats the answer but logs nothing; the cleared log makes this count
    // independent of the six messages before.
    EXPECT_FALSE(effect->get_isSupported());
    EXPECT_EQ(glowEntries(), 0u) << "quiet without the verbose flag";
}

TEST_F(GlowCameraEffectTest, PresetsAreFoundByNameRefusedWithoutOverwriteAndAppliedThroughTheSetters)
{
    m_Effect = AddEffect();
    ASSERT_EQ(m_Effect->get_presets()->get_Count(), 7);
    const GlowPreset first = m_Effect->get_presets()->get_Item(0);
    EXPECT_EQ(first.downsampleFactor, m_Effect->get_downsampleFactor()) << "the defaults are preset 1";
    // The name is null here: SameSettings has to match on the settings alone.
    EXPECT_TRUE(first.SameSettings(GlowPreset{nullptr, 4, 2, 0.65f, 0.25f, 0.3f, 0}));

    // A local copy that keeps the first preset's name, so adding it collides with the entry in the
    // list. Without overwrite the stored preset keeps its 2 iterations; with it the entry is
    // replaced in place.
    GlowPreset changed = first;
    changed.iterations = 9;
    EXPECT_FALSE(m_Effect->AddPreset(changed, false));
    EXPECT_EQ(m_Effect->get_presets()->get_Item(0).iterations, 2) << "nothing changed";
    EXPECT_EQ(m_Effect->get_presets()->get_Count(), 7);
    EXPECT_TRUE(m_Effect->AddPreset(changed, true));
    EXPECT_EQ(m_Effect->get_presets()->get_Item(0).iterations, 9);

    // The name is taken from the list and used again below to remove the same preset.
    const Ref<System::String> sixth = m_Effect->get_presets()->get_Item(5).name;
    ASSERT_TRUE(m_Effect->LoadPreset(sixth));
    EXPECT_EQ(m_Effect->get_blurDirections(), 2);
    // The two direction keywords exclude each other: loading a preset with blurDirections 2 has to
    // switch one off as well as the other on.
    EXPECT_FALSE(m_Effect->blurMaterial->IsKeywordEnabled(System::String::FromUtf8(Names::kStraightDirectionsKeyword)));
    EXPECT_TRUE(m_Effect->blurMaterial->IsKeywordEnabled(System::String::FromUtf8(Names::kAllDirectionsKeyword)));
    EXPECT_EQ(m_Effect->get_downsampleFactor(), 1);

    // The factor 6 is no power of two, so its setter warns once and keeps the 1 left by the sixth
    // preset. The refusal does not stop the remaining settings from being applied.
    GlowPreset bad = first;
    bad.name = System::String::FromUtf8("Bad");
    bad.downsampleFactor = 6;
    bad.iterations = 5;
    LogCapture log;
    m_Effect->ApplyPreset(bad);
    EXPECT_EQ(log.GetEntries().size(), 1u);
    EXPECT_EQ(m_Effect->get_downsampleFactor(), 1) << "refused";
    EXPECT_EQ(m_Effect->get_iterations(), 5) << "the other settings still apply";

    GlowPreset out{};
    // An unknown name returns false and leaves the out value equal to a default preset.
    EXPECT_FALSE(m_Effect->GetPreset(System::String::FromUtf8("Nowhere"), ScriptRuntime::Out<GlowPreset>(out)));
    EXPECT_TRUE(out.Equals(GlowPreset{}));
    EXPECT_FALSE(m_Effect->LoadPreset(System::String::FromUtf8("Nowhere")));
    EXPECT_TRUE(m_Effect->RemovePreset(sixth));
    EXPECT_FALSE(m_Effect->RemovePreset(sixth));
    m_Effect->ClearPresets();
    EXPECT_EQ(m_Effect->get_presets()->get_Count(), 0);
    // The defaults are separate from the effect's own list, so clearing that list leaves them
    // whole.
    EXPECT_EQ(PresetGlowCameraEffect::DefaultPresets()->Count(), 7) << "new effects still start with seven";
}

TEST_F(GlowCameraEffectTest, AnEffectJoinsItsChainOnceAndTheChainIsOnExactlyWhileItHoldsEffects)
{
    const Ref<QuarnEngine::GameObject> holder = m_Camera->get_gameObject();
    const Ref<OstrevanPlugins::GlowEffectChain> chain = holder->AddComponent<OstrevanPlugins::GlowEffectChain>();
    EXPECT_TRUE(chain->effects);
    m_Effect = AddEffect();

    m_Effect->set_chain(chain);
    EXPECT_EQ(chain->effects->Count(), 1);
    EXPECT_TRUE(chain->get_enabled());
    // set_chain has already registered the effect, so this second call must not add a duplicate,
    // which would composite its glow twice.
    chain->Register(m_Effect);
    EXPECT_EQ(chain->effects->Count(), 1) << "registered once";
    m_Effect->set_chain(nullptr);
    EXPECT_EQ(chain->effects->Count(), 0);
    EXPECT_FALSE(chain->get_enabled()) << "an empty chain is off";
    m_Effect->set_chain(chain);
    // The effect leaves the list but still remembers its chain: Attach puts it back without
    // another set_chain.
    m_Effect->OnDisable();
    EXPECT_EQ(chain->effects->Count(), 0) << "a disabled effect leaves its chain";
    m_Effect->Attach();
    EXPECT_EQ(chain->effects->Count(), 1) << "and joins it again";
}
} // namespace
} // namespace PluginsTests
