// The toolkit's profiling hooks: the schedulers' player-loop step and an update callback each run inside
// one sample of the update sampler, which a recorder of its marker counts; a callback that throws still ends its sample
// and the exception reaches the caller; the begin and end hooks mark one span; a null callback is refused.
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "ScriptAPI/UIElements/UiProfilingHooks.h"
#include "ScriptAPI/UIElements/VisualElement.h"

#include <vector>

namespace UiProfilingHooksTests
{
using namespace QuarnEngine::UIElements;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

class UiProfilingHooksTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    UiProfilingHooksTest() : ScriptAPIFixture({"QuarnEngine.UIElementsModule.dll"}) {}

    // No time manager runs here: the toolkit's clock is the test's.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        UiTimeSource::SetTimeSinceStartup(System::Func<int64_t()>::FromLambda([] { return int64_t{0}; }));
        ProfilerManager* manager = GetProfilerManager();
        ASSERT_NE(manager, nullptr);
        auto* marker = static_cast<ProfilerMarker*>(UiProfilingHooks::get_updateSampler()->m_Ptr);
        ASSERT_NE(marker, nullptr) << "the update sampler is a real one";
        EXPECT_STREQ(marker->m_Name, "UIElements.Update");
        m_Recorder = manager->CreateRecorder(marker);
        m_Recorder->SetEnabled(true);
    }
    void TearDown() override
    {
        if (m_Recorder != nullptr)
            GetProfilerManager()->ReleaseRecorder(m_Recorder);
        UiTimeSource::SetTimeSinceStartup(Ref<System::Func<int64_t()>>());
        ScriptAPIFixture::TearDown();
    }
    int64_t Samples()
    {
        m_Recorder->TakeSnapshot();
        return m_Recorder->GetLastSampleCount();
    }

    MarkerRecorder* m_Recorder = nullptr;
};

TEST_F(UiProfilingHooksTest, TheSchedulersPlayerLoopStepAndAnUpdateCallbackRunInsideOneSampleEach)
{
    // The slot is filled when the first item is scheduled.
    ScriptRuntime::New<VisualElement>()->get_schedule()->Execute(Ref<System::Action<>>());
    const PlayerLoopCallback step = GetPlayerLoopStepTable().callbacks[kPostLateUpdateUpdateRectTransform];
    ASSERT_NE(step, nullptr);
    // No scheduler to run: the items' clock needs a time manager, which does not run here.
    const auto schedulers = UiScheduler::s_Schedulers;
    UiScheduler::s_Schedulers = ScriptRuntime::New<System::Collections::Generic::List<UiScheduler>>();
    step();
    step();
    UiScheduler::s_Schedulers = schedulers;
    EXPECT_EQ(Samples(), 2);

    std::vector<int32_t> depths;
    UiProfilingHooks::Update(System::Action<>::FromLambda([&] { depths.push_back(m_Recorder->GetOpenDepth()); }));
    EXPECT_EQ(depths, std::vector<int32_t>{1}) << "the callback runs between the sampler's Begin and End";
    EXPECT_EQ(m_Recorder->GetOpenDepth(), 0);
    EXPECT_EQ(Samples(), 1);
}

TEST_F(UiProfilingHooksTest, AThrowingCallbackEndsItsSampleTheBeginAndEndHooksMarkOneSpanAndNullIsRefused)
{
    const ScriptAPIFixtures::Raised thrown = RaisedBy(
        []
        {
            UiProfilingHooks::Update(
                System::Action<>::FromLambda([] { ScriptRuntime::ThrowInvalidOperation("step failed"); }));
        });
    EXPECT_EQ(thrown.className, "InvalidOperationException");
    EXPECT_EQ(thrown.message, "step failed");
    EXPECT_EQ(m_Recorder->GetOpenDepth(), 0);
    EXPECT_EQ(Samples(), 1);

    UiProfilingHooks::BeginSample();
    EXPECT_EQ(m_Recorder->GetOpenDepth(), 1);
    UiProfilingHooks::EndSample();
    EXPECT_EQ(Samples(), 1);

    const ScriptAPIFixtures::Raised null = RaisedBy([] { UiProfilingHooks::Update(nullptr); });
    EXPECT_EQ(null.className, "ArgumentNullException");
    EXPECT_EQ(null.paramName, "callback");
    EXPECT_EQ(Samples(), 0) << "no sample for a refused call";
}
} // namespace UiProfilingHooksTests
