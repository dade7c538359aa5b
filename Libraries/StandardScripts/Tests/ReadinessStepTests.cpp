// The library's readiness step: a type nothing holds is ready, and its step is the completed routine (no
// frame); a held type keeps its components initialising until the last holder releases it; asked for a
// frame, the step lasts into the next frame even when the type is ready; a release without a hold
// changes nothing.
#include "Libraries/StandardScripts/Behaviours/ReadinessStep.h"
#include "Libraries/StandardScripts/Tests/ReadinessTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

namespace StandardScriptsTests
{
using Step = Ostrevan::ReadinessStep<ReadinessGated>;

class ReadinessStepTest : public StandardScriptsFixture
{
protected:
    void TearDown() override
    {
        while (!Step::IsReady())
            Step::Release();
        StandardScriptsFixture::TearDown();
    }
    Ref<ReadinessGated> MakeGated(const char* name, bool waitFrame)
    {
        Ref<QuarnEngine::GameObject> go = Make(name, {}, false);
        Ref<ReadinessGated> gated = go->AddComponent<ReadinessGated>();
        gated->m_WaitFrame = waitFrame;
        go->SetActive(true);
        return gated;
    }
};

TEST_F(ReadinessStepTest, AReadyTypesStepIsTheCompletedRoutineAndCostsNoFrame)
{
    ASSERT_TRUE(Step::IsReady());
    EXPECT_EQ(Step::Wait(false).GetObject(), Ref<System::Object>(Ostrevan::Routine::get_Completed()).GetObject());
    Ref<ReadinessGated> gated = MakeGated("gated", false);
    EXPECT_EQ(gated->get_status(), Ostrevan::kStatusCompleted) << "initialised during its enabling";
}

TEST_F(ReadinessStepTest, AHeldTypeWaitsUntilItsLastHolderReleasesIt)
{
    Step::Hold();
    Step::Hold();
    Ref<ReadinessGated> gated = MakeGated("gated", false);
    struct Action
    {
        const char* what;
        bool release;
        int32_t status;
    };
    const Action actions[] = {{"held twice", false, Ostrevan::kStatusRunning},
                              {"one release: still held", true, Ostrevan::kStatusRunning},
                              {"the last release", true, Ostrevan::kStatusCompleted},
                              {"a release without a hold", true, Ostrevan::kStatusCompleted}};
    for (const Action& action : actions)
    {
        SCOPED_TRACE(action.what);
        if (action.release)
            Step::Release();
        RunFrame();
        RunFrame();
        EXPECT_EQ(gated->get_status(), action.status);
    }
    EXPECT_TRUE(Step::IsReady());
}

TEST_F(ReadinessStepTest, AskedForAFrameTheStepLastsIntoTheNextFrame)
{
    Ref<ReadinessGated> gated = MakeGated("gated", true);
    EXPECT_EQ(gated->get_status(), Ostrevan::kStatusRunning);
    RunFrame();
    EXPECT_EQ(gated->get_status(), Ostrevan::kStatusCompleted);
}
} // namespace StandardScriptsTests
