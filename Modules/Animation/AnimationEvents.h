#pragma once
// Sending a clip's animation event: its function, by name, to every script component of the animated
// game object (disabled ones too), with the event's text as the argument of a method taking one; an
// inactive game object hears nothing. Main thread.

class Animator;
struct AnimationEvent;

// Whether any component had the method.
bool FireAnimationEvent(Animator& animator, const AnimationEvent& event);
