// The small glow behaviours over whole player-loop frames: the flasher's red flashing set at start, the
// random toggler's waits of scaled time and its interval repair, and the blur spread in proportion to
// the camera's pixel height from the first frame.
#include "Libraries/Plugins/Highlight/HighlightBehaviours.h"
#include "Libraries/Plugins/Input/MouseRayCaster.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace PluginsTests
{
using namespace OstrevanPlugins;
using QuarnEngine::GameObject;
using ScriptRuntime::Ref;

namespace
{
// One frame is 0.02 s. The fake clock steps by this value and the loop is created with it, so the
// two agree and RunFrames(50) passes one second.
constexpr double kFramePeriod = 1.0 / 50.0;
} // namespace

// Fixture that drives components through whole player-loop passes on a fake clock. A test makes
// objects with Make, adds components and calls RunFrames; starts and updates then come from the
// loop and not from direct calls.
class HighlightBehavioursTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    HighlightBehavioursTest() : ScriptAPIFixture({"QuarnEngine.PhysicsModule.dll", "Ostrevan.Plugins.dll"}) {}
    void SetUp() override
    {
        // The base comes first, since the loop and the script objects build on it. The fixed
        // random seed makes the toggler's random waits repeat from run to run, and one frame
        // passes before the test body adds anything.
        ScriptAPIFixture::SetUp();
        m_Loop.Create(kFramePeriod);
        QuarnEngine::Random::InitState(7);
        RunFrames(1);
    }
    void TearDown() override
    {
        // The time scale is global and the toggler test ends with a case at 0, so without this
        // reset later tests would run with time standing still.
        QuarnEngine::Time::set_timeScale(1.0f);
        for (Ref<GameObject>& go : m_Objects)
            if (go)
                QuarnEngine::Object::DestroyImmediate(go);
        m_Objects.clear();
        // Textures go after the objects, so a camera that may still render into one is gone first.
        for (Ref<QuarnEngine::RenderTexture>& texture : m_Textures)
            QuarnEngine::Object::DestroyImmediate(texture);
        m_Textures.clear();
        m_Loop.Destroy();
        ScriptAPIFixture::TearDown();
    }
    // Keeps each object in m_Objects, so TearDown destroys what a test leaves behind.
    Ref<GameObject> Make(const char* name)
    {
        m_Objects.push_back(ScriptRuntime::New<GameObject>(System::String::FromUtf8(name)));
        return m_Objects.back();
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves before the pass, so the components of that pass already see the new
            // time.
            m_Clock.Advance(kFramePeriod);
            PlayerLoop();
        }
    }

    FakeLoopClock m_Clock;
    LoopTestManagers m_Loop;
    std::vector<Ref<GameObject>> m_Objects;
    std::vector<Ref<QuarnEngine::RenderTexture>> m_Textures;
};

TEST_F(HighlightBehavioursTest, TheFlasherAddsAHighlightAndFlashesItRedThreeTimesASecond)
{
    LogCapture log; // the glow's shaders are missing headless
    const Ref<GameObject> flashed = Make("flashed");
    flashed->AddComponent<HighlightFlasher>();
    // The component is only added above; this frame is what lets the flasher start and add the
    // highlight.
    RunFrames(1);
    const Ref<GlowHighlight> highlight = flashed->GetComponent<GlowHighlight>();
    ASSERT_TRUE(highlight);
    EXPECT_TRUE(highlight->flashing);
    EXPECT_EQ(highlight->flashingFrequency, HighlightFlasher::kFlashRate);
    // The two colours differ in alpha alone, 0 against 1, so the highlight swings between clear
    // and full red without changing its hue.
    EXPECT_EQ(highlight->flashingColorMin, (QuarnEngine::Color{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(highlight->flashingColorMax, (QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
}

// Counts how often the target's enabled state flips over a number of frames. At 0.02 s a frame, 46
// frames are 0.92 s and give no flip, 56 are 1.12 s and give one, 96 are 1.92 s and still one, 106
// are 2.12 s and give two. The last case lets 200 frames pass at scale 0, where no scaled time
// goes by.
TEST_F(HighlightBehavioursTest, TheTogglerFlipsItsTargetOnceASecondOfScaledTimeAndNeverWhileTimeStands)
{
    struct Case
    {
        float timeScale;
        int frames;
        int toggles;
    };
    // 50 frames are a second, counted from the frame that starts the toggler; a few frames either side of
    // each whole second.
    const std::vector<Case> cases = {{1.0f, 46, 0}, {1.0f, 56, 1}, {1.0f, 96, 1}, {1.0f, 106, 2}, {0.0f, 200, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", " << c.frames << " frames");
        QuarnEngine::Time::set_timeScale(c.timeScale);
        const Ref<MouseRayCaster> target = Make("target")->AddComponent<MouseRayCaster>();
        const Ref<RandomBehaviourToggler> toggler = Make("toggler")->AddComponent<RandomBehaviourToggler>();
        // Set before the first frame of the case, so the toggler has its target by the time it
        // starts.
        toggler->target = target;
        int toggles = 0;
        bool enabled = true;
        for (int frame = 0; frame < c.frames; ++frame)
        {
            RunFrames(1);
            // Compares with the state last seen, so both switching off and switching on count. The
            // check runs after each single frame, as flips between two checks would hide each
            // other.
            if (target->get_enabled() != enabled)
            {
                enabled = !enabled;
                ++toggles;
            }
        }
        EXPECT_EQ(toggles, c.toggles);
        // Both go before the next case, or this toggler would keep running during its frames.
        QuarnEngine::Object::DestroyImmediate(toggler->get_gameObject());
        QuarnEngine::Object::DestroyImmediate(target->get_gameObject());
    }
    const Ref<RandomBehaviourToggler> alone = Make("alone")->AddComponent<RandomBehaviourToggler>();
    alone->Toggle(); // no target: nothing
}

TEST_F(HighlightBehavioursTest, TheTogglersIntervalsAreRepairedOnValidation)
{
    struct Case
    {
        float minInterval, maxInterval, repairedMin, repairedMax;
    };
    // The expected pairs fit a maximum raised to at least 0 and then a minimum held between 0 and
    // that maximum. So 5 and 2 become 2 and 2, while -1 and -3 become 0 and 0.
    const std::vector<Case> cases = {{5, 2, 2, 2}, {-1, -3, 0, 0}, {1, 4, 1, 4}, {-2, 3, 0, 3}};
    const Ref<RandomBehaviourToggler> toggler = Make("toggler")->AddComponent<RandomBehaviourToggler>();
    for (const Case& c : cases)
    {
        toggler->minInterval = c.minInterval;
        toggler->maxInterval = c.maxInterval;
        toggler->OnValidate();
        EXPECT_EQ(toggler->minInterval, c.repairedMin) << c.minInterval << " " << c.maxInterval;
        EXPECT_EQ(toggler->maxInterval, c.repairedMax) << c.minInterval << " " << c.maxInterval;
    }
}

// The spread scales with pixel height over 1080: a base of 1 gives 2160 / 1080 = 2 and 540 / 1080
// = 0.5.
TEST_F(HighlightBehavioursTest, TheBlurSpreadFollowsTheCamerasPixelHeightFromTheFirstFrame)
{
    LogCapture log; // the glow's shaders are missing headless
    struct Case
    {
        int32_t height;
        float spread;
    };
    const std::vector<Case> cases = {{2160, 2.0f}, {1080, 1.0f}, {540, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        const Ref<GameObject> eye = Make("eye");
        const Ref<QuarnEngine::Camera> camera = eye->AddComponent<QuarnEngine::Camera>();
        // A target texture gives the camera a known pixel height whatever the screen is. The width
        // keeps 16:9, for example 3840 for 2160.
        m_Textures.push_back(ScriptRuntime::New<QuarnEngine::RenderTexture>(c.height * 16 / 9, c.height, 0));
        camera->set_targetTexture(m_Textures.back());
        const Ref<GlowCameraEffect> effect = eye->AddComponent<GlowCameraEffect>();
        // The base spread has to be in place before the scaler runs, because it is the value that
        // gets scaled.
        effect->set_blurMinSpread(1.0f);
        eye->AddComponent<BlurSpreadScaler>();
        RunFrames(1);
        EXPECT_FLOAT_EQ(effect->get_blurMinSpread(), c.spread);
        // A second frame shows whether the scaling compounds: scaling the last result again would
        // give 4 at 2160 and 0.25 at 540. The 1080 case gives 1 either way.
        RunFrames(1);
        EXPECT_FLOAT_EQ(effect->get_blurMinSpread(), c.spread) << "the base spread, not the last one, is scaled";
        // Detached before the camera goes; the texture itself lives on in m_Textures until
        // TearDown.
        camera->set_targetTexture(nullptr);
        QuarnEngine::Object::DestroyImmediate(eye);
    }
}
} // namespace PluginsTests
