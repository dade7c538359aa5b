#pragma once
// QuarnEngine.Canvas: the script face of the engine canvas that roots a tree of UI elements: how it
// reaches the screen (render mode, world camera, target display), its sorting, its scale factor (screen
// pixels per canvas unit) and reference pixels per unit. Each member forwards to the canvas module's
// native; a nested canvas answers from its root or sorting canvas as the engine decides; a destroyed
// canvas raises NullReferenceException. Once a frame, just before the canvases are batched, the canvas
// manager calls SendWillRenderCanvases, which runs the will-render subscribers in the order they
// subscribed (the canvas element rebuild registry is one); an exception from one leaves the call, so the
// later ones do not run that frame. Main thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

namespace QuarnEngine
{
class Canvas : public Behaviour
{
    SCRIPT_CLASS(Canvas, Behaviour)

public:
    float get_scaleFactor();
    // NaN is ignored; values below 0.0001 are raised to it.
    void set_scaleFactor(float value);
    ScriptRuntime::Ref<Camera> get_worldCamera();
    void set_worldCamera(ScriptRuntime::Ref<Camera> value);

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
    // The canvas module makes no default materials: both raise MissingMethodException.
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
};
} // namespace QuarnEngine
