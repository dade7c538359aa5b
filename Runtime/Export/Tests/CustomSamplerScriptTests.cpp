// Custom samplers over the engine's profiler: a name gives a sampler over the marker of that name,
// whose Begin and End a recorder of the marker counts; the same name gives the same marker; a null
// name and a sampler without a marker are refused with ArgumentNullException.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "ScriptAPI/Core/CustomSampler.h"

#include <functional>
#include <vector>

namespace CustomSamplerScriptTests
{
using QuarnEngine::Profiling::CustomSampler;
using QuarnEngine::Profiling::Sampler;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

class CustomSamplerScript : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(CustomSamplerScript, ASamplerOfANameBeginsAndEndsThatMarkerWhichARecorderOfItCounts)
{
    ProfilerManager* manager = GetProfilerManager();
    ASSERT_NE(manager, nullptr);
    const Ref<CustomSampler> sampler = CustomSampler::Create(System::String::FromUtf8("Bridge.Solve"));
    ASSERT_TRUE(sampler->get_isValid());
    ProfilerMarker* marker = manager->FindMarker("Bridge.Solve");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(sampler->m_Ptr, marker);
    EXPECT_EQ(marker->m_Category, kProfilerCategoryScripts);
    EXPECT_EQ(CustomSampler::Create(System::String::FromUtf8("Bridge.Solve"))->m_Ptr, marker) << "a name is one marker";
    EXPECT_NE(CustomSampler::Create(System::String::FromUtf8("Bridge.Load"))->m_Ptr, marker);

    MarkerRecorder* recorder = manager->CreateRecorder(marker);
    recorder->SetEnabled(true);
    for (int i = 0; i < 3; ++i)
    {
        sampler->Begin();
        EXPECT_EQ(recorder->GetOpenDepth(), 1);
        sampler->End();
    }
    recorder->TakeSnapshot();
    EXPECT_EQ(recorder->GetLastSampleCount(), 3);
    EXPECT_EQ(recorder->GetOpenDepth(), 0);
    manager->ReleaseRecorder(recorder);
}

TEST_F(CustomSamplerScript, ANullNameAndASamplerWithoutAMarkerRaiseArgumentNullException)
{
    const ScriptAPIFixtures::Raised null = RaisedBy([] { CustomSampler::Create(nullptr); });
    EXPECT_EQ(null.className, "ArgumentNullException");
    EXPECT_EQ(null.paramName, "name");

    // The invalid samplers are made once, with no marker.
    CustomSampler::Create(System::String::FromUtf8("Bridge.Solve"));
    ASSERT_NE(CustomSampler::s_InvalidCustomSampler, nullptr);
    EXPECT_FALSE(CustomSampler::s_InvalidCustomSampler->get_isValid());
    EXPECT_EQ(Sampler::get_invalidSampler(), Sampler::get_invalidSampler());
    EXPECT_FALSE(Sampler::get_invalidSampler()->get_isValid());
    const Ref<CustomSampler> invalid = CustomSampler::s_InvalidCustomSampler;
    for (const auto& call : std::vector<std::function<void()>>{[&] { invalid->Begin(); }, [&] { invalid->End(); }})
    {
        const ScriptAPIFixtures::Raised raised = RaisedBy(call);
        EXPECT_EQ(raised.className, "ArgumentNullException");
        EXPECT_EQ(raised.paramName, "_quarn_self");
    }
}
} // namespace CustomSamplerScriptTests
