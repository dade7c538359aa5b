#pragma once
// The names the scene-state decoration shares with its scenes, shaders, animator controllers and
// animation events: the animator parameters and triggers, the base state, the state tag format, the
// once-marker texts, the fade event names and the faded material property. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
namespace SceneStateNames
{
// Animator parameters (int unless noted) and triggers of the state-animated objects.
inline constexpr const char* kStateParameter = "SceneState";
inline constexpr const char* kVariantParameter = "Variant";
inline constexpr const char* kActiveParameter = "Active"; // bool
inline constexpr const char* kVariantTrigger = "NextVariant";
inline constexpr const char* kResetTrigger = "Reset";
inline constexpr const char* kSignalParameter = "Signal";
inline constexpr const char* kSignalTrigger = "Signalled";
// The float the state behaviours randomise (1 is its rest value) and the bool that mutes their sounds.
inline constexpr const char* kSharedFloatParameter = "Pace";
inline constexpr const char* kMutingParameter = "Muted"; // bool
// The sequence animator's.
inline constexpr const char* kSequenceParameter = "Sequence";
inline constexpr const char* kBeginTrigger = "Begin";
inline constexpr const char* kEndTrigger = "End";
inline constexpr const char* kRunningParameter = "Running"; // bool

// The scene state that stands for the animator's base state, and that state's name.
inline constexpr int32_t kBaseSceneState = -1;
inline constexpr const char* kBaseStateName = "Base";
// A state's tag for scene state n: kStateParameter followed by n written with this format.
inline constexpr const char* kStateTagFormat = "%d";

// Effect events containing one of these spawn their effects once between two ends of a sequence.
inline constexpr const char* kOnceMarkerA = "[onceA]";
inline constexpr const char* kOnceMarkerB = "[onceB]";
inline constexpr const char* kFadeInEventName = "FadeIn";
inline constexpr const char* kFadeOutEventName = "FadeOut";

// The float property of the decoration's materials that fades them in and out (0 hidden, 1 shown).
inline constexpr const char* kFadeProperty = "_FadeAmount";

// One of these names as script code passes it.
inline ScriptRuntime::Ref<System::String> Text(const char* name)
{
    return System::String::FromUtf8(name);
}
} // namespace SceneStateNames
} // namespace Brenvik
