#pragma once
// What creating and deleting timeline parts shares: unique track names, the test whether a parent takes
// a child track type, hide flags passed from an owner to its sub-assets, the parameter-curves clip of a
// track or clip, and the destruction of sub-assets. Main thread.
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Timeline
{
class TrackBase;

// Makes a new engine animation clip: the animation script API's clip class has no script constructor,
// so whoever can make clips installs one here; without it no clip is made.
using AnimationClipFactory = System::Func<ScriptRuntime::Ref<AnimationClip>()>;

class CreationUtilities final : public System::Object
{
    SCRIPT_CLASS(CreationUtilities, System::Object)

public:
    // The name when no present track has it, else "base (n)" for the first free n from the number after
    // the name's own parenthesised number (or from 1); the name itself when 5000 candidates are taken.
    static ScriptRuntime::Ref<System::String>
    GenerateUniqueActorName(ScriptRuntime::Ref<System::Collections::Generic::List<ScriptableObject>> tracks,
                            ScriptRuntime::Ref<System::String> name);
    // Whether the parent (null: the timeline's root) takes a child track of the type.
    static bool ValidateParentTrack(ScriptRuntime::Ref<TrackBase> parent, ScriptRuntime::Ref<System::Type> childType);
    static void PropagateHideFlags(ScriptRuntime::Ref<QuarnEngine::Object> child,
                                   ScriptRuntime::Ref<QuarnEngine::Object> parent);
    // A new legacy-flagged clip named so, at the timeline's editing frame rate, with the track's flags
    // but shown in the hierarchy; null without a clip factory.
    static ScriptRuntime::Ref<AnimationClip> CreateAnimationClipForTrack(ScriptRuntime::Ref<System::String> name,
                                                                         ScriptRuntime::Ref<TrackBase> track,
                                                                         bool isLegacy);
    // Moves the list's last entry to the target's place, the entries from there on one place towards the
    // end; false (nothing moved) for fewer than two entries, a null target, a last entry that is the
    // target, or a target not in the list.
    static bool MoveLastBefore(ScriptRuntime::Ref<System::Collections::Generic::List<ScriptableObject>> list,
                               ScriptRuntime::Ref<ScriptableObject> target);
    // Destroys a present object at once (a sub-asset goes with its owner's edit).
    static void DestroySubAsset(ScriptRuntime::Ref<QuarnEngine::Object> asset);

    static inline ScriptRuntime::Ref<AnimationClipFactory> s_AnimationClipFactory;

private:
    static bool NameTaken(const ScriptRuntime::Ref<System::Collections::Generic::List<ScriptableObject>>& tracks,
                          const ScriptRuntime::Ref<System::String>& name);
};
} // namespace QuarnEngine::Timeline
