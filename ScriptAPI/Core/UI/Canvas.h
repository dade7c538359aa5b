#pragma once
// The canvas the UI below it is laid out on: its scale factor converts screen pixels to canvas units
// (1 by default); its world camera is the camera that maps the canvas to the screen (none by default).
// Nothing is drawn: it only keeps what it was given. The script side of the engine's
// canvas, kept as a script component as the canvas group is. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace QuarnEngine::UI
{
class Canvas : public MonoBehaviour
{
    SCRIPT_CLASS(Canvas, MonoBehaviour)

public:
    float get_scaleFactor() { return m_ScaleFactor; }
    void set_scaleFactor(float value);
    ScriptRuntime::Ref<Camera> get_worldCamera() { return m_WorldCamera; }
    void set_worldCamera(ScriptRuntime::Ref<Camera> value) { m_WorldCamera = value; }

private:
    float m_ScaleFactor = 1.0f;
    ScriptRuntime::Ref<Camera> m_WorldCamera;
};
} // namespace QuarnEngine::UI
