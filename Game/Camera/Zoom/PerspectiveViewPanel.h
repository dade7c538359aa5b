#pragma once
// PerspectiveViewPanel: shows its children away from the camera's flat view (with invert, only in it),
// following CameraViewController. Main thread only.
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class PerspectiveViewPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(PerspectiveViewPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<CameraViewController> view;
};
} // namespace Brenvik
