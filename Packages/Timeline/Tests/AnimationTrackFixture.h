#pragma once
// The animation track tests' fixture: the timeline playable fixture with the native animation playables
// reporting their script types, engine animation clips made in code (a position curve over a length at
// a frame rate, on the root for root motion), and a director on the owner binding tracks to animators.
#include "Packages/Timeline/AnimationTrack.h"
#include "Packages/Timeline/Tests/SequencePlayableFixture.h"
#include "ScriptAPI/Animation/Animator.h"

#include <string>

namespace TimelineTests
{
enum class ClipShape
{
    Moving,     // a position curve below the root
    RootMotion, // a position curve on the root
    Empty,      // no curves
    Legacy,     // a moving legacy clip
};

class AnimationTrackTest : public SequencePlayableTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Ref<QuarnEngine::AnimationClip> MakeClip(float length, float frameRate, ClipShape shape = ClipShape::Moving);
    // A clip asset holding the clip, kept for the test.
    Ref<AnimationClipAsset> MakeAsset(const Ref<QuarnEngine::AnimationClip>& clip);
    // An object with an animator (no controller), bound to the track by the owner's director (made on
    // first use) through the object itself.
    Ref<QuarnEngine::Animator> BindAnimator(const Ref<AnimationTrack>& track);
};

// The playable's script type name ("(invalid)" for an invalid handle).
std::string TypeName(const Playables::PlayableHandle& handle);
} // namespace TimelineTests
