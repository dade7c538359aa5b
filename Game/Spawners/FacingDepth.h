#pragma once
// A behaviour of level objects that keeps its depth on the side it faces. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// Keeps the object's depth on the side it faces, the depth captured once per life.
class FacingDepth final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FacingDepth, QuarnEngine::MonoBehaviour)

public:
    void CaptureDepth();
    void ApplyFacing();
    void OnOrientationChanged(float x, float y, float z);

    float baseDepth = 0.0f;
    bool captured = false;
};
} // namespace Brenvik
