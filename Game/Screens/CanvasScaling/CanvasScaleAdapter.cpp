/*
 * Records the transform's own scale at Awake and multiplies it by the canvas factor at Start.
 */
#include "Game/Screens/CanvasScaling/CanvasScaleAdapter.h"

#include "Game/Screens/CanvasScaling/CanvasScalingDetail.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void CanvasScaleAdapter::Awake()
{
    canvasScaler = GetComponentInParent<QuarnEngine::UI::CanvasScaler>();
    baseScale = get_transform()->get_localScale();
}

void CanvasScaleAdapter::Start()
{
    Apply();
}

// Starts from the recorded scale, so calling it again does not compound.
void CanvasScaleAdapter::Apply()
{
    get_transform()->set_localScale(baseScale * CanvasScalingDetail::CanvasHeightFactor(canvasScaler, exponent));
}
} // namespace Brenvik
