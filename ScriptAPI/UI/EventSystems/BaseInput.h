#pragma once
// The one place the input modules (and through the current module, the input field) read input from:
// each query forwards to the engine's input with no state of its own. Every query is virtual, so a
// derived component set as a module's input override feeds the UI recorded or remote input instead.
// Mouse buttons: 0 left, 1 right, 2 middle. Main thread.
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

namespace QuarnEngine::UI
{
class BaseInput : public UIBehaviour
{
    SCRIPT_CLASS(BaseInput, UIBehaviour)

public:
    virtual ScriptRuntime::Ref<System::String> get_compositionString();
    virtual IMECompositionMode get_imeCompositionMode();
    virtual void set_imeCompositionMode(IMECompositionMode value);
    virtual Vector2 get_compositionCursorPos();
    virtual void set_compositionCursorPos(Vector2 value);
    virtual bool get_mousePresent();
    virtual bool GetMouseButtonDown(int32_t button);
    virtual bool GetMouseButtonUp(int32_t button);
    virtual bool GetMouseButton(int32_t button);
    // The engine's mouse position moved onto the main display's rendering resolution.
    virtual Vector2 get_mousePosition();
    virtual Vector2 get_mouseScrollDelta();
    virtual bool get_touchSupported();
    virtual int32_t get_touchCount();
    virtual Touch GetTouch(int32_t index);
    virtual float GetAxisRaw(ScriptRuntime::Ref<System::String> axisName);
    virtual bool GetButtonDown(ScriptRuntime::Ref<System::String> buttonName);
};
} // namespace QuarnEngine::UI
