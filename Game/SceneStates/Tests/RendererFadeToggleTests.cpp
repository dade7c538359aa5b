// The renderer fade toggle in frames of 0.02 s: the target switched at once, the fade property of each
// renderer's own material stepped at 5 per second (0.2 s for a full fade), and an immediate switch
// during a fade that the fade continues from.
#include "Game/SceneStates/RendererFadeToggle.h"
#include "Game/SceneStates/SceneStateNames.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace GameTests
{
namespace RendererFadeToggleTests
{
using Brenvik::RendererFadeToggle;

class RendererFadeToggleTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Target = Make("shown");
        m_Renderers = System::Array<QuarnEngine::Renderer>::New(2);
        // Each renderer sits on an object of its own, so Written() can tell whether the fade
        // reached both of them.
        for (int32_t i = 0; i < 2; ++i)
            (*m_Renderers)[i] = Make("piece")->AddComponent<QuarnEngine::MeshRenderer>();
        m_Toggle = Make("toggle")->AddComponent<RendererFadeToggle>();
        m_Toggle->renderers = m_Renderers;
        m_Toggle->target = m_Target;
        // One frame passes with the renderers and the target already assigned, before a test makes
        // its first call on the toggle.
        RunFrame();
    }
    void TearDown() override
    {
        m_Toggle = nullptr;
        m_Renderers = nullptr;
        m_Target = nullptr;
        SimulationSceneFixture::TearDown();
    }
    // Reads the property back from the renderer's material and not from the toggle, so it proves
    // that the fade value was really written out.
    float Written(int32_t renderer)
    {
        return (*m_Renderers)[renderer]->get_material()->GetFloat(
            System::String::FromUtf8(Brenvik::SceneStateNames::kFadeProperty));
    }
    // The fade value after each of the next frames, until it stops changing (at most limit frames).
    std::vector<float> FramesUntilSettled(int limit = 30)
    {
        std::vector<float> values;
        float before = m_Toggle->fadeValue;
        for (int i = 0; i < limit; ++i)
        {
            RunFrame();
            values.push_back(m_Toggle->fadeValue);
            // The comparison is exact, so the value must truly stop and not merely slow down. The
            // unchanged value has been added already, so a settled fade ends with its final value
            // twice; if the limit comes first, the last entry is only the latest value.
            if (m_Toggle->fadeValue == before)
                break;
            before = m_Toggle->fadeValue;
        }
        return values;
    }

    Ref<QuarnEngine::GameObject> m_Target;
    Ref<System::Array<QuarnEngine::Renderer>> m_Renderers;
    Ref<RendererFadeToggle> m_Toggle;
};

TEST_F(RendererFadeToggleTest, AFullFadeTakesAFifthOfASecondAndSwitchesTheTargetAtOnce)
{
    m_Toggle->SetActiveFaded(false);
    EXPECT_FALSE(m_Target->get_activeSelf()) << "hidden before the fade";
    // Puts the fade at its lower end, so that the fade up timed below runs over the full range
    // from 0 to 1.
    m_Toggle->SetActiveImmediate(false);
    m_Toggle->SetActiveFaded(true);
    EXPECT_TRUE(m_Target->get_activeSelf());
    float elapsed = 0.0f;
    int frames = 0;
    // The cap of 30 frames makes a fade that never arrives fail the checks below instead of
    // hanging the test.
    while (m_Toggle->fadeValue < 1.0f && frames < 30)
    {
        RunFrame();
        elapsed += kFixedStep;
        ++frames;
    }
    // A frame moves the value by 5 x 0.02 = 0.1, so ten frames or 0.2 s cover the range. The slack
    // is one frame plus a little for the float sum.
    EXPECT_NEAR(elapsed, 0.2f, kFixedStep + 1e-4f) << "5 per second";
    // Exact equality holds only if the last step is clamped to 1, since ten float steps of 0.1
    // need not add up to it.
    EXPECT_EQ(m_Toggle->fadeValue, 1.0f);
    EXPECT_EQ(Written(0), 1.0f);
    EXPECT_EQ(Written(1), 1.0f);

    m_Toggle->SetActiveFaded(false);
    // Five steps of 0.1 bring the value from 1 to about 0.5, well away from both ends.
    for (int i = 0; i < 5; ++i)
        RunFrame();
    EXPECT_GT(Written(0), 0.0f);
    EXPECT_LT(Written(0), 1.0f) << "half-way down";
    // About five more steps are needed; the other five show that the value stays at 0 and does not
    // run below it.
    for (int i = 0; i < 10; ++i)
        RunFrame();
    EXPECT_EQ(Written(1), 0.0f) << "down within 0.2 s more";
}

TEST_F(RendererFadeToggleTest, AnImmediateSwitchDuringAFadeIsWhereTheFadeGoesOnFrom)
{
    m_Toggle->SetActiveImmediate(true);
    EXPECT_EQ(Written(0), 1.0f) << "written at once";
    m_Toggle->SetActiveFaded(false);
    for (int i = 0; i < 5; ++i)
        RunFrame();
    const float halfWay = m_Toggle->fadeValue;
    ASSERT_GT(halfWay, 0.0f);
    ASSERT_LT(halfWay, 1.0f);
    // This call writes 1 but does not cancel the fade started above, which still has 0 as its
    // goal.
    m_Toggle->SetActiveImmediate(true);
    EXPECT_TRUE(m_Target->get_activeSelf());
    EXPECT_EQ(Written(1), 1.0f);
    // One step down from 1 gives about 0.9, which lies above the earlier half-way value of about
    // 0.5. A fade that had kept its own progress would be at about 0.4 instead.
    RunFrame();
    EXPECT_LT(m_Toggle->fadeValue, 1.0f) << "the running fade goes on down from 1";
    EXPECT_GT(m_Toggle->fadeValue, halfWay);
    // About nine steps lead from 0.9 to 0, and one more without a change ends the helper, well
    // inside its limit of 30.
    const std::vector<float> rest = FramesUntilSettled();
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back(), 0.0f);
}
} // namespace RendererFadeToggleTests
} // namespace GameTests
