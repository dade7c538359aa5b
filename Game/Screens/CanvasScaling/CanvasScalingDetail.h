#pragma once
// What the sizes that follow a canvas share: the reference height the canvases' sizes were made for
// (1080 rows) and the factor a scaler's own reference height gives. Null references raise
// NullReferenceException. Main thread.
#include "ScriptAPI/UI/CanvasScaler.h"

#include <cmath>

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace CanvasScalingDetail
{
// The reference height the canvases' sizes were made for.
inline constexpr float kCanvasReferenceHeight = 1080.0f;

// (1080 / the scaler's reference height) raised to exponent.
inline float CanvasHeightFactor(const Ref<QuarnEngine::UI::CanvasScaler>& scaler, float exponent)
{
    return std::pow(kCanvasReferenceHeight / scaler->get_referenceResolution().y, exponent);
}
} // namespace CanvasScalingDetail
} // namespace Brenvik
