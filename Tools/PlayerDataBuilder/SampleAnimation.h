#pragma once
// The sample's first clip and controller in "resources.assets", for the arrival zone's animator:
// "ArrivalZonePulse", a looping clip of 1 s (a scale curve on the arrival zone prefab's child
// "Marker" and a float curve on the animator, "PulseWeight"), stored with its curves and the constant
// built from them; and "ArrivalZone", a controller of one layer "Base Layer" with states "Idle" and
// "Pulse" (which plays the clip), a trigger "Arrived" taking "Idle" to "Pulse" and an exit-time
// transition back. Both are listed in the resource manager under those paths (the controller with
// the clip it depends on). The arrival zone prefab's animator plays the controller
// (AddSampleArrivalAnimator, SampleLevel.h). Main thread, object model started.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3f.h"

#include <utility>
#include <vector>

class AnimationClip;
class AnimatorController;
class MadeObjects;
class Object;
class ResourceManager;

namespace SampleAnimation
{
constexpr const char* kClipPath = "ArrivalZonePulse";
constexpr const char* kControllerPath = "ArrivalZone";
constexpr const char* kMarkerName = "Marker";
constexpr const char* kLayerName = "Base Layer";
constexpr const char* kIdleState = "Idle";
constexpr const char* kPulseState = "Pulse";
constexpr const char* kArrivedTrigger = "Arrived";
constexpr const char* kPulseWeightCurve = "PulseWeight";
constexpr float kClipLength = 1.0f;

struct Assets
{
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    // Each by its path, as the resource manager and the level's bundle list them.
    std::vector<std::pair<const char*, Object*>> paths;
};

Assets MakeAssets(MadeObjects& objects, ResourceManager& resources);
// The clip's scale curve on "Marker": at rest (1) at both ends, a quarter larger half-way.
AnimationCurveTpl<Vector3f> MarkerScaleCurve();
// The clip's curves, settings and built constant on clip.
void MakeArrivalClip(AnimationClip& clip);
} // namespace SampleAnimation
