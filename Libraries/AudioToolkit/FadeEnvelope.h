#pragma once
// FadeEnvelope: fade-out and fade-in requests turned into a volume factor in [0, 1] at the time its owner
// writes into clock (the envelope reads no clock itself, so it serves an audio object's own clock and the
// controller's alike). A second fade-out only ever makes the running one end sooner, keeping its present
// level; a fade-in may take over a fade-out from the level that reached. It never resets itself: the owner
// decides what a finished fade-out means. Plain object, owned by one owner, main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanAudio
{
class FadeEnvelope final : public System::Object
{
    SCRIPT_CLASS(FadeEnvelope, System::Object)

public:
    // Elapsed over length clamped to [0, 1]; a length of 0 or below is a step: 1 once elapsed is above 0.
    static float Progress(float elapsed, float length);

    double get_clock() { return clock; }
    void set_clock(double value) { clock = value; }

    // Starts a fade-out of length after startAfter seconds from clock, or re-times the running one to end
    // at that time when it would end later.
    void FadeOut(float length, float startAfter);
    // Starts a fade-in at startTime; cancelFadeOut clears a fade-out set, moving the start earlier so the
    // fade-in goes on from the level the fade-out reached.
    void FadeIn(float length, double startTime, bool cancelFadeOut);
    void FadeIn(float length, bool cancelFadeOut) { FadeIn(length, clock, cancelFadeOut); }
    // The combined factor at clock; fadeOutFinished is set when the fade-out has reached 0 (the factor is
    // then 0 whatever a fade-in says).
    float Factor(ScriptRuntime::Out<bool> fadeOutFinished);
    float Factor();
    float FadeOutFactor() { return 1.0f - Progress(static_cast<float>(clock - fadeOutStart), fadeOutLength); }
    float FadeInProgress() { return Progress(static_cast<float>(clock - fadeInStart), fadeInLength); }
    bool IsFadingOut();
    bool IsFadingIn();
    bool IsFadeOutFinished();
    bool HasFadeOut() { return fadeOutLength >= 0.0f; }
    // Back to idle: no fades, clock 0.
    void Reset();

    float fadeOutLength = -1.0f; // below 0: no fade-out set
    double fadeOutStart = -1.0;  // 0 or below reads as a start at clock 0
    float fadeInLength = -1.0f;  // 0 or below: no fade-in
    double fadeInStart = -1.0;
    double clock = 0.0;
};
} // namespace OstrevanAudio
