#pragma once
// A text's font size by the reference height of the canvas scaler above it (relative to 1080 rows).
// Null references raise NullReferenceException. Main thread.
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UI/CanvasScaler.h"
#include "ScriptAPI/UI/Text.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CanvasFontSizeAdapter final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CanvasFontSizeAdapter, QuarnEngine::MonoBehaviour)

public:
    void Start();

    Ref<Veldtype::VeldtypeTextUI> textMeshText;
    Ref<QuarnEngine::UI::Text> uiText;
    Ref<QuarnEngine::UI::CanvasScaler> canvasScaler;
    float exponent = -1.0f;
};
} // namespace Brenvik
