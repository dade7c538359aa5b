/*
 * Starts the script runtime once for the whole test program and gives every timeline test a list
 * of objects to destroy when it ends. SetUp turns play mode off after the base fixture is ready,
 * and Keep collects what a test makes. TearDown widens that list with what the kept timelines and
 * tracks made themselves, destroys it, and only then restores play mode and the base fixture.
 */
#include "Packages/Timeline/Tests/TimelineFixture.h"

#include "Packages/Timeline/TimelineModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/Director/DirectorModuleScripts.h"

namespace TimelineTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime({&QuarnEngine::RegisterAnimationModuleScripts,
                                            &QuarnEngine::RegisterDirectorModuleScripts,
                                            &QuarnEngine::Timeline::RegisterTimelineScripts,
                                            &TimelineTestScripts::RegisterTimelineTestScripts}));
    }
};
// Registered during static initialization, so it is in place before the tests run; googletest owns
// the environment and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

void TimelineTest::SetUp()
{
    ScriptAPIFixture::SetUp();
    m_WasPlaying = IsPlaying();
    SetIsPlaying(false);
}

void TimelineTest::TearDown()
{
    // What the kept timelines and tracks made on their own: marker tracks, markers, clip assets.
    for (size_t i = 0; i < m_Kept.size(); ++i)
    {
        // Keep appends to m_Kept while this loop runs, so the loop goes by index and reads the
        // size again each time. A marker track added here is reached later and hands over its own
        // markers.
        if (Ref<SequenceAsset> timeline = ScriptRuntime::As<SequenceAsset>(m_Kept[i]))
            Keep(timeline->get_markerTrack());
        Ref<TrackBase> track = ScriptRuntime::As<TrackBase>(m_Kept[i]);
        if (!track)
            continue;
        for (const Ref<QuarnEngine::ScriptableObject>& marker : *track->GetMarkerObjects())
            Keep(marker);
        for (const Ref<TrackClip>& clip : *track->get_clips())
            Keep(clip->get_asset());
    }
    // An asset kept by AddClip is listed again by the loop above, so each entry is tested right
    // before it is destroyed.
    for (auto it = m_Kept.rbegin(); it != m_Kept.rend(); ++it)
        if (*it)
            QuarnEngine::Object::DestroyImmediate(*it, true);
    m_Kept.clear();
    SetIsPlaying(m_WasPlaying);
    ScriptAPIFixture::TearDown();
}

void TimelineTest::Keep(const Ref<QuarnEngine::Object>& object)
{
    if (object)
        m_Kept.push_back(object);
}

Ref<TrackClip> TimelineTest::AddClip(const Ref<TrackBase>& track, double start, double length)
{
    Ref<TrackClip> clip = track->CreateClip(ScriptRuntime::TypeOf<TestClipAsset>());
    EXPECT_TRUE(clip);
    Keep(clip->get_asset());
    clip->set_startTime(start);
    clip->set_length(length);
    return clip;
}

std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("(null)") : text->ToUtf8();
}
} // namespace TimelineTests
