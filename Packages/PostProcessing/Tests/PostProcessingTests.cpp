// The post-processing profile and its models: made with every model disabled at its defaults, stored and
// read back whole, the colour grader's dirty flag, the debug views that interrupt, and the bloom threshold
// in linear space.
#include "Packages/PostProcessing/PostProcessingModule.h"
#include "Packages/PostProcessing/PostProcessingProfile.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Core/Mathf.h"

#include <gtest/gtest.h>

namespace PostProcessingTests
{
namespace
{
// Starts the script runtime once, before the first test of the program, with the post-processing
// scripts registered. The fixtures can then load their assembly and create its types.
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(StartScriptTestRuntime({&PostProcessing::RegisterPostProcessingScripts})); }
};
// Registration happens during static initialisation, before the tests run. googletest takes
// ownership of the environment, so it is not deleted here.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

using namespace PostProcessing;
using ScriptRuntime::Ref;

// Hands out profiles and keeps a list of them, so that a test can create several and return early
// from a failed assertion without destroying them itself.
class PostProcessingTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    PostProcessingTest() : ScriptAPIFixture({"PostProcessing.Runtime.dll"}) {}
    // googletest calls this after TearDown. The profiles are destroyed explicitly because dropping
    // the last reference is not what ends a ScriptableObject's native half.
    ~PostProcessingTest() override
    {
        for (const Ref<PostProcessingProfile>& profile : m_Profiles)
            QuarnEngine::Object::DestroyImmediate(profile);
    }

    // A fatal assertion cannot be used in a function that returns a value, so a failed creation is
    // only recorded here and the null reference is still returned. Callers therefore assert on the
    // result before using it.
    Ref<PostProcessingProfile> NewProfile()
    {
        Ref<PostProcessingProfile> profile = ScriptRuntime::Cast<PostProcessingProfile>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PostProcessingProfile>()).Get());
        EXPECT_TRUE(profile);
        m_Profiles.push_back(profile);
        return profile;
    }
    // Goes from the script wrapper to the native object that the serialisation functions take. The
    // pointer is dereferenced unchecked, so the profile must be non-null and not yet destroyed.
    static ::Object& Native(const Ref<PostProcessingProfile>& profile)
    {
        return *static_cast<::Object*>(profile->GetCachedPtr());
    }
    // Serialises the profile in its current state. Two calls with no edit between them can be
    // compared byte for byte, which is how the round trip is judged.
    static ByteBuffer Stored(const Ref<PostProcessingProfile>& profile)
    {
        ByteBuffer bytes(kMemTempAlloc);
        WriteObject(Native(profile), bytes);
        return bytes;
    }

private:
    std::vector<Ref<PostProcessingProfile>> m_Profiles;
};

// Lists the profile's models through their base type, so that loops can treat them alike. A model
// missing from this list would be neither enabled nor checked by the tests that loop over it.
std::vector<Ref<PostProcessingModel>> ModelsOf(const Ref<PostProcessingProfile>& p)
{
    return {p->debugViews,    p->fog,   p->antialiasing, p->ambientOcclusion, p->screenSpaceReflection,
            p->depthOfField,  p->motionBlur, p->eyeAdaptation, p->bloom, p->colorGrading,
            p->userLut,       p->chromaticAberration, p->grain, p->vignette, p->dithering};
}

// One setting off its default in every model, every model enabled.
void EditEveryModel(const Ref<PostProcessingProfile>& p)
{
    // For the dithering model, whose settings are empty, this flag is the only change made. The
    // other models also get at least one changed setting below.
    for (const Ref<PostProcessingModel>& model : ModelsOf(p))
        model->set_enabled(true);
    // Each edit reads the settings, changes the result and assigns it back. The assignment is
    // needed because changing what get_settings returned does not change the model's own values.
    auto debug = p->debugViews->get_settings();
    debug.mode = DebugViewsModel::Mode::LogLut;
    debug.motionVectors.motionVectorsResolution = 40;
    p->debugViews->set_settings(debug);
    auto fog = p->fog->get_settings();
    fog.affectSkybox = false;
    p->fog->set_settings(fog);
    auto aa = p->antialiasing->get_settings();
    aa.method = AntialiasingModel::Method::Taa;
    aa.taaSettings.sharpen = 2.5f;
    p->antialiasing->set_settings(aa);
    auto ao = p->ambientOcclusion->get_settings();
    ao.radius = 0.75f;
    ao.ambientOnly = true;
    p->ambientOcclusion->set_settings(ao);
    auto ssr = p->screenSpaceReflection->get_settings();
    ssr.reflection.iterationCount = 512;
    ssr.screenEdgeMask.intensity = 0.5f;
    p->screenSpaceReflection->set_settings(ssr);
    auto dof = p->depthOfField->get_settings();
    dof.kernelSize = DepthOfFieldModel::KernelSize::VeryLarge;
    p->depthOfField->set_settings(dof);
    auto blur = p->motionBlur->get_settings();
    blur.sampleCount = 20;
    p->motionBlur->set_settings(blur);
    auto eye = p->eyeAdaptation->get_settings();
    eye.logMin = -12;
    p->eyeAdaptation->set_settings(eye);
    auto bloom = p->bloom->get_settings();
    bloom.bloom.threshold = 0.25f;
    bloom.lensDirt.intensity = 7.0f;
    p->bloom->set_settings(bloom);
    auto grading = p->colorGrading->get_settings();
    grading.tonemapping.tonemapper = ColorGradingModel::Tonemapper::None;
    grading.basic.saturation = 0.0f;
    grading.channelMixer.green = QuarnEngine::Vector3{0.25f, 0.5f, 0.25f};
    grading.colorWheels.linear.gain = QuarnEngine::Color{0.1f, 0.2f, 0.3f, 0.4f};
    // The curve is reached through a reference, so this write lands in the curve object itself,
    // unlike the plain values around it, which change only in the local settings.
    grading.curves.hueVShue->zeroValue = 0.75f;
    p->colorGrading->set_settings(grading);
    auto user = p->userLut->get_settings();
    user.contribution = 0.5f;
    p->userLut->set_settings(user);
    auto chroma = p->chromaticAberration->get_settings();
    chroma.intensity = 0.9f;
    p->chromaticAberration->set_settings(chroma);
    auto grain = p->grain->get_settings();
    grain.size = 2.0f;
    p->grain->set_settings(grain);
    auto vignette = p->vignette->get_settings();
    vignette.center = QuarnEngine::Vector2{0.25f, 0.75f};
    vignette.rounded = true;
    p->vignette->set_settings(vignette);
}
} // namespace

TEST_F(PostProcessingTest, ANewProfileHoldsFifteenDisabledModelsAtTheirDefaults)
{
    Ref<PostProcessingProfile> profile = NewProfile();
    ASSERT_TRUE(profile);
    for (const Ref<PostProcessingModel>& model : ModelsOf(profile))
    {
        ASSERT_TRUE(model);
        EXPECT_FALSE(model->get_enabled());
    }
    auto grading = profile->colorGrading->get_settings();
    EXPECT_EQ(grading.tonemapping.tonemapper, ColorGradingModel::Tonemapper::Neutral);
    EXPECT_FLOAT_EQ(grading.tonemapping.neutralWhiteLevel, 5.3f);
    ASSERT_TRUE(grading.curves.master);
    // The two kinds of curve start differently: master has two keys, while hueVShue has none and
    // relies on its zero value until keys are added.
    EXPECT_EQ(grading.curves.master->curve->get_length(), 2);
    EXPECT_FLOAT_EQ(grading.curves.master->range, 1.0f);
    EXPECT_EQ(grading.curves.hueVShue->curve->get_length(), 0);
    // The hue curve loops, since its domain joins end to end, while the saturation curve does not.
    EXPECT_TRUE(grading.curves.hueVShue->loop);
    EXPECT_FALSE(grading.curves.satVSsat->loop);
    EXPECT_FLOAT_EQ(profile->bloom->get_settings().bloom.threshold, 1.1f);
    EXPECT_EQ(profile->ambientOcclusion->get_settings().sampleCount, AmbientOcclusionModel::SampleCount::Medium);
    EXPECT_FLOAT_EQ(profile->vignette->get_settings().color.a, 1.0f);
}

TEST_F(PostProcessingTest, AStoredProfileWithEveryModelReadsBackEqual)
{
    Ref<PostProcessingProfile> written = NewProfile();
    ASSERT_TRUE(written);
    // Taken before the edits, as the baseline that the edited bytes must differ from.
    const ByteBuffer defaults = Stored(written);
    EditEveryModel(written);
    const ByteBuffer bytes = Stored(written);
    // If the edits never reached the stored bytes, the round trip below would compare defaults
    // with defaults and prove little. The sizes are compared first so that std::equal cannot run
    // past the end of the shorter buffer.
    EXPECT_NE(bytes.size() == defaults.size() && std::equal(bytes.begin(), bytes.end(), defaults.begin()), true)
        << "the edits are stored";

    // Through the converting reader, as the player loads the data builder's typed files.
    TypeTree tree(kMemTempAlloc);
    // The type tree describes the layout of the written object. The converting reader matches the
    // stored bytes against it field by field.
    GenerateObjectTree(Native(written), tree);
    // A fresh profile starts at the defaults, so an edited value found in it later can only have
    // come from the bytes.
    Ref<PostProcessingProfile> read = NewProfile();
    ASSERT_TRUE(read);
    // The converting reader leaves unread the padding after the last model's empty settings record (the
    // dithering model's), which the streamed reader consumes.
    EXPECT_LE(bytes.size() - SafeReadObject(Native(read), tree, bytes), 3u);
    // The same bytes also go through the direct reader, which must consume exactly the whole
    // buffer. A shorter or longer read would mean that reading and writing disagree about the
    // layout.
    Ref<PostProcessingProfile> streamed = NewProfile();
    EXPECT_EQ(ReadObject(Native(streamed), bytes), bytes.size());
    // Writing the converted profile out again and comparing bytes covers each stored field,
    // including those not named below. The size is asserted first to keep the comparison within
    // both buffers.
    const ByteBuffer again = Stored(read);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin())) << "every stored field reads back";

    for (const Ref<PostProcessingModel>& model : ModelsOf(read))
        EXPECT_TRUE(model->get_enabled());
    // The byte comparison alone would miss a field that the writer leaves out, since it would be
    // absent from both buffers. These checks compare against the values set in EditEveryModel.
    EXPECT_EQ(read->debugViews->get_settings().mode, DebugViewsModel::Mode::LogLut);
    EXPECT_EQ(read->debugViews->get_settings().motionVectors.motionVectorsResolution, 40);
    EXPECT_EQ(read->antialiasing->get_settings().method, AntialiasingModel::Method::Taa);
    EXPECT_FLOAT_EQ(read->ambientOcclusion->get_settings().radius, 0.75f);
    EXPECT_EQ(read->screenSpaceReflection->get_settings().reflection.iterationCount, 512);
    EXPECT_EQ(read->depthOfField->get_settings().kernelSize, DepthOfFieldModel::KernelSize::VeryLarge);
    EXPECT_EQ(read->motionBlur->get_settings().sampleCount, 20);
    EXPECT_EQ(read->eyeAdaptation->get_settings().logMin, -12);
    EXPECT_FLOAT_EQ(read->bloom->get_settings().lensDirt.intensity, 7.0f);
    auto grading = read->colorGrading->get_settings();
    EXPECT_EQ(grading.tonemapping.tonemapper, ColorGradingModel::Tonemapper::None);
    EXPECT_FLOAT_EQ(grading.basic.saturation, 0.0f);
    EXPECT_FLOAT_EQ(grading.channelMixer.green.y, 0.5f);
    EXPECT_FLOAT_EQ(grading.colorWheels.linear.gain.a, 0.4f);
    ASSERT_TRUE(grading.curves.hueVShue);
    EXPECT_FLOAT_EQ(grading.curves.hueVShue->zeroValue, 0.75f);
    // The red curve was not edited, so this shows that its default keys also survive the trip.
    EXPECT_EQ(grading.curves.red->curve->get_length(), 2);
    EXPECT_FLOAT_EQ(read->userLut->get_settings().contribution, 0.5f);
    EXPECT_FLOAT_EQ(read->chromaticAberration->get_settings().intensity, 0.9f);
    EXPECT_FLOAT_EQ(read->grain->get_settings().size, 2.0f);
    EXPECT_FLOAT_EQ(read->vignette->get_settings().center.x, 0.25f);
    EXPECT_TRUE(read->vignette->get_settings().rounded);
}

TEST_F(PostProcessingTest, TheGradingModelIsDirtyAfterItsSettingsOrItsEnablingUntilCleared)
{
    Ref<PostProcessingProfile> profile = NewProfile();
    ASSERT_TRUE(profile);
    Ref<ColorGradingModel> grading = profile->colorGrading;
    // Each row is one action on the model and whether it should raise the flag. The lambdas
    // capture nothing, so they convert to plain function pointers.
    const struct
    {
        const char* step;
        void (*apply)(ColorGradingModel&);
        bool dirty;
    } steps[] = {
        {"disabled", [](ColorGradingModel& m) { m.set_enabled(false); }, false},
        {"enabled", [](ColorGradingModel& m) { m.set_enabled(true); }, true},
        {"settings assigned", [](ColorGradingModel& m) { m.set_settings(m.get_settings()); }, true},
        {"reset", [](ColorGradingModel& m) { m.Reset(); }, true},
        {"a copy edited, not assigned",
         [](ColorGradingModel& m) {
             auto copy = m.get_settings();
             copy.basic.contrast = 2.0f;
         },
         false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.step);
        // Clearing before each step makes the result depend on that step alone. Otherwise the flag
        // left by "enabled" would still be set in the rows after it.
        grading->set_isDirty(false); // as a bake leaves it
        step.apply(*grading);
        EXPECT_EQ(grading->get_isDirty(), step.dirty);
    }
    // The last step set contrast to 2 in its copy only, so the model still holds the 1 that Reset
    // left.
    EXPECT_FLOAT_EQ(grading->get_settings().basic.contrast, 1.0f);
}

TEST_F(PostProcessingTest, TheReplacingDebugViewsInterrupt)
{
    Ref<PostProcessingProfile> profile = NewProfile();
    ASSERT_TRUE(profile);
    using Mode = DebugViewsModel::Mode;
    // None, EyeAdaptation, PreGradingLog, LogLut and UserLut are expected not to interrupt. The
    // last row casts the number 10 to Mode and expects an interrupt, as for the remaining modes.
    const struct
    {
        Mode mode;
        bool interrupts;
    } cases[] = {
        {Mode::None, false},          {Mode::Depth, true},         {Mode::Normals, true},
        {Mode::MotionVectors, true},  {Mode::AmbientOcclusion, true}, {Mode::EyeAdaptation, false},
        {Mode::FocusPlane, true},     {Mode::PreGradingLog, false}, {Mode::LogLut, false},
        {Mode::UserLut, false},       {static_cast<Mode>(10), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto settings = profile->debugViews->get_settings();
        settings.mode = c.mode;
        // The same profile serves all rows, so each assignment must fully replace the mode of the
        // row before.
        profile->debugViews->set_settings(settings);
        EXPECT_EQ(profile->debugViews->get_willInterrupt(), c.interrupts);
        EXPECT_TRUE(profile->debugViews->IsModeActive(c.mode));
    }
}

TEST_F(PostProcessingTest, TheBloomThresholdReadsBackAfterSettingItsLinearValue)
{
    // The values cover zero, the range below 1 and two thresholds above 1, since a bloom threshold
    // may exceed white.
    for (float threshold : {0.0f, 0.5f, 1.1f, 3.0f})
    {
        SCOPED_TRACE(threshold);
        BloomModel::BloomSettings settings;
        // The field holds the gamma-space value, so the setter converts from linear. Given the
        // linear form of 0.5, it must store 0.5 again.
        settings.set_thresholdLinear(QuarnEngine::Mathf::GammaToLinearSpace(threshold));
        // The tolerance grows with the threshold because the conversion's rounding error does: it
        // is 1e-5 at 0 and 4e-5 at 3.
        EXPECT_NEAR(settings.threshold, threshold, 1e-5f * (1.0f + threshold));
        EXPECT_NEAR(settings.get_thresholdLinear(), QuarnEngine::Mathf::GammaToLinearSpace(threshold), 1e-5f);
    }
}

TEST_F(PostProcessingTest, ALoopingCurveWrapsAndAKeylessOrOneKeyCurveIsFlat)
{
    Ref<PostProcessingProfile> profile = NewProfile();
    ASSERT_TRUE(profile);
    auto curves = profile->colorGrading->get_settings().curves;
    // Each curve in this test is cached after its keys are in place and before it is evaluated.
    // Keep that order when adding cases.
    curves.hueVShue->Cache();
    EXPECT_FLOAT_EQ(curves.hueVShue->Evaluate(0.3f), 0.5f) << "no keys: the zero value";
    // With a single key, wrapping has no second key to join to, so looping and plain curves must
    // give the same constant.
    for (bool loop : {false, true})
    {
        SCOPED_TRACE(loop);
        QuarnEngine::Keyframe key{};
        // The key's value of 0.8 differs from the zero value of 0.5 passed to the curve below, so
        // a result of 0.8 shows that the key was used and not the fallback.
        key.Ctor(0.5f, 0.8f);
        Ref<QuarnEngine::AnimationCurve> one = ScriptRuntime::New<QuarnEngine::AnimationCurve>();
        one->AddKey(key);
        Ref<ColorGradingCurve> curve =
            ScriptRuntime::New<ColorGradingCurve>(one, 0.5f, loop, QuarnEngine::Vector2{0.0f, 1.0f});
        curve->Cache();
        // The samples lie before, on and after the key at 0.5.
        for (float t : {0.0f, 0.5f, 0.99f})
            EXPECT_FLOAT_EQ(curve->Evaluate(t), 0.8f);
    }
    // A looping curve of two keys meets itself across the ends of its domain.
    QuarnEngine::Keyframe a{}, b{};
    // The last two arguments make both tangents flat, so the curve moves between 0.2 and 0.6
    // without overshooting either.
    a.Ctor(0.25f, 0.2f, 0.0f, 0.0f);
    b.Ctor(0.75f, 0.6f, 0.0f, 0.0f);
    Ref<QuarnEngine::AnimationCurve> two = ScriptRuntime::New<QuarnEngine::AnimationCurve>();
    two->AddKey(a);
    two->AddKey(b);
    Ref<ColorGradingCurve> looping =
        ScriptRuntime::New<ColorGradingCurve>(two, 0.5f, true, QuarnEngine::Vector2{0.0f, 1.0f});
    looping->Cache();
    // Going round from the key at 0.75 to the one at 0.25 crosses the end of the domain halfway,
    // so 0 and 1 are the same point. A curve that merely held its end keys would give 0.2 at one
    // end and 0.6 at the other.
    EXPECT_NEAR(looping->Evaluate(0.0f), looping->Evaluate(1.0f), 1e-4f);
    // Lying strictly between the two key values shows that the ends are blended across the seam,
    // not just set equal to one of the keys.
    EXPECT_GT(looping->Evaluate(0.0f), 0.2f);
    EXPECT_LT(looping->Evaluate(0.0f), 0.6f);
}
} // namespace PostProcessingTests
