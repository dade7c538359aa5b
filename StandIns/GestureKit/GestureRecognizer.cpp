/*
 * Keeps the shared list of recognizers, created by the first one to wake and left by each when
 * destroyed, and averages finger positions for them.
 */
#include "StandIns/GestureKit/GestureRecognizer.h"

namespace GestureKit
{
void GestureRecognizer::Awake()
{
    if (!recognizers)
        recognizers = ScriptRuntime::New<System::Collections::Generic::List<GestureRecognizer>>();
    recognizers->Add(Ref<GestureRecognizer>(this));
}

void GestureRecognizer::OnDestroy()
{
    if (recognizers)
        recognizers->Remove(Ref<GestureRecognizer>(this));
}

Vector2 GestureRecognizer::CentreOf(const FingerSample* fingers, int32_t count)
{
    Vector2 sum{};
    for (int32_t i = 0; i < count; ++i)
        sum = sum + fingers[i].position;
    // Zero fingers give the zero vector rather than a division by zero.
    return count > 0 ? sum / static_cast<float>(count) : sum;
}
} // namespace GestureKit
