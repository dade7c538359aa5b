/*
 * Multiplies the font size of whichever text components the object has, once at Start, by a factor
 * from the parent canvas scaler.
 */
#include "Game/Screens/CanvasScaling/CanvasFontSizeAdapter.h"

#include "Game/Screens/CanvasScaling/CanvasScalingDetail.h"

#include <cmath>
#include <cstdint>

namespace Brenvik
{
void CanvasFontSizeAdapter::Start()
{
    textMeshText = GetComponent<Veldtype::VeldtypeTextUI>();
    uiText = GetComponent<QuarnEngine::UI::Text>();
    canvasScaler = GetComponentInParent<QuarnEngine::UI::CanvasScaler>();
    const float factor = CanvasScalingDetail::CanvasHeightFactor(canvasScaler, exponent);
    // Either text may be absent; the size is rounded to a whole number, so 15 * 1.5 = 22.5 becomes
    // 23.
    if (uiText)
        uiText->set_fontSize(static_cast<int32_t>(std::lround(factor * static_cast<float>(uiText->get_fontSize()))));
    if (textMeshText)
        textMeshText->set_fontSize(std::round(textMeshText->get_fontSize() * factor));
}
} // namespace Brenvik
