#pragma once
// Delivering a clip's animation event (FireEvent): its function, by name, on every script component
// of the animated game object (disabled ones too) in component order, with no argument or the one its
// single parameter asks for (Single, Int32 or an enum, String, an engine object of the parameter's
// class); another signature is reported and not called, and a function returning an enumerator
// runs as a coroutine. While a receiver runs, objects are not destroyed immediately. An inactive
// game object hears nothing. Main thread.
#include <cstdint>

class Animator;
namespace Quarn
{
class Component;
}
using Quarn::Component;
struct AnimationEvent;
struct AnimatorStateInfo;

// The clip an animator's state played when it fired the event, and the clip's weight.
struct AnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};

// False when the animating component's game object is not active in the hierarchy, true otherwise
// (also when nothing received it). The senders are set on the event for each receiver's call only.
bool FireEvent(AnimationEvent& event, Component& animating, const void* stateSender, const AnimatorStateInfo* stateInfo,
               const AnimatorClipInfo* clipInfo);
// An animator's event: a copy of the event, delivered with the state and clip information.
bool FireAnimationEvent(Animator& animator, const AnimationEvent& event, const AnimatorStateInfo* stateInfo = nullptr,
                        const AnimatorClipInfo* clipInfo = nullptr);
