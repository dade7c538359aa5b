#pragma once
// A canvas scaler the scenes name apart; it adds nothing to the base. Main thread.
#include "ScriptAPI/UI/CanvasScaler.h"

namespace Brenvik
{
class CanvasScalerVariant final : public QuarnEngine::UI::CanvasScaler
{
    SCRIPT_CLASS(CanvasScalerVariant, QuarnEngine::UI::CanvasScaler)
};
} // namespace Brenvik
