#pragma once
// A transform's scale by the reference height of the canvas scaler above it (relative to 1080 rows).
// Null references raise NullReferenceException. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UI/CanvasScaler.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CanvasScaleAdapter final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CanvasScaleAdapter, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void Start();
    // The local scale recorded at Awake times the canvas height factor.
    void Apply();

    Ref<QuarnEngine::UI::CanvasScaler> canvasScaler;
    float exponent = -1.0f;
    QuarnEngine::Vector3 baseScale;
};
} // namespace Brenvik
