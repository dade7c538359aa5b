#pragma once
// The canvas the UI below it is laid out on: its scale factor converts screen pixels to canvas units
// (1 by default); its world camera is the camera that maps the canvas to the screen (none by default).
// Nothing is drawn: it only keeps what it was given. The script side of the engine's
// canvas, kept as a script component as the canvas group is. Once a frame, just before the canvases are
// batched, the canvas manager calls SendWillRenderCanvases, which runs the will-render subscribers in the
// order they subscribed (the canvas element rebuild registry is one); an exception from one leaves the
// call, so the later ones do not run that frame. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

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

    // The engine canvas's state; these forward to the canvas module's natives and raise
    // MissingMethodException until it provides them.
    RenderMode get_renderMode();
    void set_renderMode(RenderMode value);
    bool get_isRootCanvas();
    Rect get_pixelRect();
    float get_referencePixelsPerUnit();
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect();
    int32_t get_renderOrder();
    bool get_overrideSorting();
    void set_overrideSorting(bool value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    int32_t get_targetDisplay();
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    AdditionalCanvasShaderChannels get_additionalShaderChannels();
    void set_additionalShaderChannels(AdditionalCanvasShaderChannels value);
    ScriptRuntime::Ref<Canvas> get_rootCanvas();
    static ScriptRuntime::Ref<Material> GetDefaultCanvasMaterial();
    static ScriptRuntime::Ref<Material> GetETC1SupportedCanvasMaterial();

    using WillRenderCanvases = System::Action<>;
    // Subscribing twice runs the subscriber twice; removing one not subscribed changes nothing.
    SCRIPT_STATIC_EVENT_ON(willRenderCanvases, s_WillRenderCanvases, WillRenderCanvases)
    // Runs the subscribers present when it starts; none does nothing.
    static void SendWillRenderCanvases();
    // The same at once, for code that needs this frame's layout and meshes before the frame's own call.
    static void ForceUpdateCanvases();

private:
    static inline ScriptRuntime::Ref<WillRenderCanvases> s_WillRenderCanvases;

    float m_ScaleFactor = 1.0f;
    ScriptRuntime::Ref<Camera> m_WorldCamera;
};
} // namespace QuarnEngine::UI
