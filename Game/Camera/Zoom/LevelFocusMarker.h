#pragma once
// LevelFocusMarker: marks the object whose transform the camera's projection keeps in focus; the first one in
// the scene counts. Main thread only.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
// Marks the object whose transform the projection keeps in focus; the first one in the scene counts.
class LevelFocusMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(LevelFocusMarker, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
