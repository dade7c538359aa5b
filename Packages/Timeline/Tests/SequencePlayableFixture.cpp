/*
 * Builds a graph, an owner object and a timeline's root playable for the tests, then runs single
 * frames on that root by hand. SetUp makes the graph and the owner that Compile needs, and Compile
 * stores the root that Root and Frame read, so neither may be used before it. A second Compile
 * replaces the stored root, and later frames act on the new one.
 */
#include "Packages/Timeline/Tests/SequencePlayableFixture.h"

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/PlayableHandleCasts.h"
#include "StandIns/ScriptRuntime/Heap.h"

namespace TimelineTests
{
void SequencePlayableTest::SetUp()
{
    TimelineTest::SetUp();
    m_Graph = PlayableHandleCasts::AsScript<Playables::PlayableGraph>(GetDirectorManager().CreateGraph("timeline"));
    m_Owner = ScriptRuntime::New<QuarnEngine::GameObject>(SCRIPT_STR("Director"));
    Keep(m_Owner);
}

void SequencePlayableTest::TearDown()
{
    // The graphs go first, so that releases deferred by their destruction are drained before the
    // base fixture is torn down.
    DestroyAllPlayableGraphs();
    ScriptRuntime::DrainDeferredReleases();
    TimelineTest::TearDown();
}

Playables::Playable SequencePlayableTest::Compile(const std::vector<Ref<TrackBase>>& tracks, double duration)
{
    Ref<System::Array<TrackBase>> array = System::Array<TrackBase>::New(static_cast<int32_t>(tracks.size()));
    for (size_t i = 0; i < tracks.size(); ++i)
        (*array)[static_cast<int32_t>(i)] = tracks[i];
    m_Root = SequencePlayable::Create(m_Graph, array, m_Owner, false, true);
    m_Root.GetHandle().SetDuration(duration);
    return m_Root;
}

Ref<SequencePlayable> SequencePlayableTest::Root() const
{
    return ScriptRuntime::Cast<SequencePlayable>(m_Root.GetHandle().GetScriptInstance().Get());
}

Playables::PlayableFrameData SequencePlayableTest::PlaybackFrame(bool looped, Playables::PlayableOutputHandle output)
{
    Playables::PlayableFrameData frame{};
    // Bit 0 clear: a playback pass; bit 2: the time wrapped around.
    frame.m_Flags = looped ? 4 : 0;
    frame.m_Rate = 1.0f;
    frame.m_Output = output;
    return frame;
}

void SequencePlayableTest::Frame(double time, bool looped) const
{
    // The frame record carries no time, so the playable's own time must be set before PrepareFrame
    // runs.
    m_Root.GetHandle().SetTime(time);
    Root()->PrepareFrame(m_Root, PlaybackFrame(looped));
}

Ref<TrackClip> SequencePlayableTest::AddPlayingClip(const Ref<TrackBase>& track, double start, double length)
{
    Ref<TrackClip> clip = track->CreateClip(ScriptRuntime::TypeOf<PlayingClipAsset>());
    EXPECT_TRUE(clip);
    Keep(clip->get_asset());
    clip->set_startTime(start);
    clip->set_length(length);
    return clip;
}
} // namespace TimelineTests
