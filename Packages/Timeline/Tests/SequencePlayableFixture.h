#pragma once
// The timeline playable tests' fixture: a graph of the director manager, a game object to compile for,
// and frames run on a timeline's root playable as its graph runs them (the time set, then the root's
// PrepareFrame with a playback record, looped or not).
#include "Packages/Timeline/SequencePlayable.h"
#include "Packages/Timeline/Tests/TimelineFixture.h"
#include "ScriptAPI/Core/GameObject.h"

namespace TimelineTests
{
namespace Playables = QuarnEngine::Playables;

class SequencePlayableTest : public TimelineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The root over the tracks, with outputs; its duration set.
    Playables::Playable Compile(const std::vector<Ref<TrackBase>>& tracks, double duration = 10.0);
    Ref<SequencePlayable> Root() const;
    // One playback frame of the root at that time.
    void Frame(double time, bool looped = false) const;
    static Playables::PlayableFrameData PlaybackFrame(bool looped, Playables::PlayableOutputHandle output = {});
    // A clip of a playable-making asset on the track at [start, start + length).
    Ref<TrackClip> AddPlayingClip(const Ref<TrackBase>& track, double start, double length);

    Playables::PlayableGraph m_Graph{};
    Playables::Playable m_Root{};
    Ref<QuarnEngine::GameObject> m_Owner;
};
} // namespace TimelineTests
