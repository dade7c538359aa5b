#pragma once
// ScreenAnchoredMarker: keeps a user-interface element over the screen point the current input mode
// picks: the pointer as the input controller maps it (touch), the raw pointer (mouse and keyboard) or the
// on-screen cursor (pad); any other mode puts it over the screen's lower-left corner. It moves when the
// input mode changes and, with followEveryFrame, every frame. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/Core/RectTransform.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class IControllerCursor;
class InputModeController;
class PointerInputController;

class ScreenAnchoredMarker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ScreenAnchoredMarker, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void Update();
    void OnRefresh() override;
    // The screen point of the input mode, in the canvas rectangle's plane ((0, 0) when it misses it).
    void UpdatePosition();
    QuarnEngine::Vector2 ScreenPoint();

    bool followEveryFrame = false;
    Ref<QuarnEngine::Canvas> canvas;
    Ref<QuarnEngine::RectTransform> canvasRect;
    Ref<QuarnEngine::RectTransform> markerRect;
    Ref<IControllerCursor> cursor;
    Ref<InputModeController> inputModeController;
    Ref<PointerInputController> inputController;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
