#pragma once
// Turns its object's +z away from the main camera every frame. Main thread.
#include "Game/Simulation/TransformSnapshot.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class FaceAwayFromCamera final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FaceAwayFromCamera, QuarnEngine::MonoBehaviour)

public:
    // After the cameras moved in Update.
    void LateUpdate() { Face(); }
    // Without a main camera: NullReferenceException.
    void Face();
};
} // namespace Brenvik
