#include "Libraries/AudioToolkit/FadeEnvelope.h"

#include "ScriptAPI/Core/Mathf.h"

namespace OstrevanAudio
{
namespace
{
// A fade-out set (length 0 or more) whose window [start, start + length) holds the clock, a start of 0
// or below reading as clock 0; before (when the start is later) and after both answer false.
bool FadeOutWindowHolds(double clock, double start, float length)
{
    if (length < 0.0f)
        return false;
    if (start > 0.0)
        return start <= clock && clock < start + length;
    return clock < length;
}

// The fade-in's window: a length above 0 and the clock in [start, start + length), a start of 0 or below
// reading as clock 0.
bool FadeInWindowHolds(double clock, double start, float length)
{
    if (length <= 0.0f)
        return false;
    if (start > 0.0)
        return clock >= start && clock - start < length;
    return clock < length;
}
} // namespace

float FadeEnvelope::Progress(float elapsed, float length)
{
    if (length <= 0.0f)
        return elapsed > 0.0f ? 1.0f : 0.0f;
    return QuarnEngine::Mathf::Clamp01(elapsed / length);
}

void FadeEnvelope::FadeOut(float length, float startAfter)
{
    if (fadeOutLength < 0.0f)
    {
        fadeOutLength = length;
        fadeOutStart = clock + startAfter;
        return;
    }
    const double currentEnd = fadeOutStart + fadeOutLength;
    const double requestedEnd = clock + startAfter + length;
    const double remaining = currentEnd - clock;
    if (currentEnd < requestedEnd || remaining == 0.0)
        return;
    // The level at clock stays what it is, and the fade now reaches 0 at the requested end.
    const double lead = (clock - fadeOutStart) * (static_cast<double>(length) + startAfter) / remaining;
    fadeOutStart = clock - lead;
    fadeOutLength = static_cast<float>(lead + length + startAfter);
}

void FadeEnvelope::FadeIn(float length, double startTime, bool cancelFadeOut)
{
    if (fadeOutLength >= 0.0f && cancelFadeOut)
    {
        const float reached = Progress(static_cast<float>(clock - fadeOutStart), fadeOutLength);
        fadeOutLength = -1.0f;
        fadeOutStart = -1.0;
        startTime -= (1.0f - reached) * length;
    }
    fadeInLength = length;
    fadeInStart = startTime;
}

float FadeEnvelope::Factor(ScriptRuntime::Out<bool> fadeOutFinished)
{
    fadeOutFinished = false;
    float factor = 1.0f;
    if (fadeOutLength >= 0.0f)
    {
        factor = FadeOutFactor();
        if (factor == 0.0f)
        {
            fadeOutFinished = true;
            return 0.0f;
        }
    }
    // Outside its window a fade-in gives 1.
    if (FadeInWindowHolds(clock, fadeInStart, fadeInLength))
        return factor * FadeInProgress();
    return factor;
}

float FadeEnvelope::Factor()
{
    bool finished = false;
    return Factor(ScriptRuntime::Out<bool>(finished));
}

bool FadeEnvelope::IsFadingOut()
{
    return FadeOutWindowHolds(clock, fadeOutStart, fadeOutLength);
}

bool FadeEnvelope::IsFadingIn()
{
    return FadeInWindowHolds(clock, fadeInStart, fadeInLength);
}

bool FadeEnvelope::IsFadeOutFinished()
{
    if (fadeOutLength < 0.0f)
        return false;
    if (fadeOutStart > 0.0)
        return clock >= fadeOutStart + fadeOutLength;
    return clock >= fadeOutLength;
}

void FadeEnvelope::Reset()
{
    fadeOutLength = -1.0f;
    fadeOutStart = -1.0;
    fadeInLength = -1.0f;
    fadeInStart = -1.0;
    clock = 0.0;
}
} // namespace OstrevanAudio
