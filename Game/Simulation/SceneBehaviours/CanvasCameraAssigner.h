#pragma once
// Gives a world-space canvas without a camera the main camera. Main thread.
#include "Game/Simulation/TransformSnapshot.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class CanvasCameraAssigner final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CanvasCameraAssigner, QuarnEngine::MonoBehaviour)

public:
    // Every frame: cheap, and a canvas woken before the main camera gets it when it comes.
    void Update() { AssignCamera(); }
    // A canvas never set raises NullReferenceException; a destroyed one is looked up on this object.
    void AssignCamera();

    Ref<QuarnEngine::Canvas> canvas;
};
} // namespace Brenvik
