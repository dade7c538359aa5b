/*
 * Passes calls on a canvas to the engine through a table of internal-call objects, one per native,
 * set up ahead of the members. No canvas value is kept on this side, so a getter asks the engine
 * afresh each time. Enums cross as 32-bit integers and the pixel rectangle through an address. The
 * will-render event works differently: its subscriber list is one static shared by all canvases,
 * and SendWillRenderCanvases runs it without a native.
 */
#include "ScriptAPI/UIModule/Canvas.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

namespace QuarnEngine
{
namespace CanvasNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// The method name is used twice: pasted into the signature type and turned into text for the
// lookup name. For get_scaleFactor with "()" the type is QuarnEngine_Canvas__get_scaleFactor and
// the name QuarnEngine.Canvas::get_scaleFactor(). The parameter text is written by hand and has to
// agree with that type.
#define QUARN_CANVAS_NATIVE(variable, method, signature)                                                              \
    constinit InternalCall<QuarnEngine_Canvas__##method> variable("QuarnEngine.Canvas::" #method signature)

// Because of constinit these objects are initialised at compile time, so static constructors
// elsewhere cannot run before they are set up.
QUARN_CANVAS_NATIVE(s_GetScaleFactor, get_scaleFactor, "()");
QUARN_CANVAS_NATIVE(s_SetScaleFactor, set_scaleFactor, "(System.Single)");
QUARN_CANVAS_NATIVE(s_GetWorldCamera, get_worldCamera, "()");
QUARN_CANVAS_NATIVE(s_SetWorldCamera, set_worldCamera, "(QuarnEngine.Camera)");
QUARN_CANVAS_NATIVE(s_GetRenderMode, get_renderMode, "()");
QUARN_CANVAS_NATIVE(s_SetRenderMode, set_renderMode, "(QuarnEngine.RenderMode)");
QUARN_CANVAS_NATIVE(s_GetIsRootCanvas, get_isRootCanvas, "()");
QUARN_CANVAS_NATIVE(s_GetPixelRect, get_pixelRect_Injected, "(QuarnEngine.Rect&)");
QUARN_CANVAS_NATIVE(s_GetReferencePixelsPerUnit, get_referencePixelsPerUnit, "()");
QUARN_CANVAS_NATIVE(s_SetReferencePixelsPerUnit, set_referencePixelsPerUnit, "(System.Single)");
QUARN_CANVAS_NATIVE(s_GetPixelPerfect, get_pixelPerfect, "()");
QUARN_CANVAS_NATIVE(s_GetRenderOrder, get_renderOrder, "()");
QUARN_CANVAS_NATIVE(s_GetOverrideSorting, get_overrideSorting, "()");
QUARN_CANVAS_NATIVE(s_SetOverrideSorting, set_overrideSorting, "(System.Boolean)");
QUARN_CANVAS_NATIVE(s_GetSortingOrder, get_sortingOrder, "()");
QUARN_CANVAS_NATIVE(s_SetSortingOrder, set_sortingOrder, "(System.Int32)");
QUARN_CANVAS_NATIVE(s_GetTargetDisplay, get_targetDisplay, "()");
QUARN_CANVAS_NATIVE(s_GetSortingLayerID, get_sortingLayerID, "()");
QUARN_CANVAS_NATIVE(s_SetSortingLayerID, set_sortingLayerID, "(System.Int32)");
QUARN_CANVAS_NATIVE(s_GetAdditionalShaderChannels, get_additionalShaderChannels, "()");
QUARN_CANVAS_NATIVE(s_SetAdditionalShaderChannels, set_additionalShaderChannels,
                    "(QuarnEngine.AdditionalCanvasShaderChannels)");
QUARN_CANVAS_NATIVE(s_GetRootCanvas, get_rootCanvas, "()");
#undef QUARN_CANVAS_NATIVE

// Their rows are pending: the types are those the rows will give them.
constinit InternalCall<ScriptingObjectPtr()> s_GetDefaultCanvasMaterial("QuarnEngine.Canvas::GetDefaultCanvasMaterial()");
constinit InternalCall<ScriptingObjectPtr()> s_GetETC1SupportedCanvasMaterial("QuarnEngine.Canvas::GetETC1SupportedCanvasMaterial()");
} // namespace CanvasNatives

using namespace CanvasNatives;

float Canvas::get_scaleFactor()
{
    return s_GetScaleFactor(this);
}

void Canvas::set_scaleFactor(float value)
{
    s_SetScaleFactor(this, value);
}

ScriptRuntime::Ref<Camera> Canvas::get_worldCamera()
{
    return ScriptRuntime::As<Camera>(s_GetWorldCamera(this));
}

void Canvas::set_worldCamera(ScriptRuntime::Ref<Camera> value)
{
    s_SetWorldCamera(this, value.Get());
}

RenderMode Canvas::get_renderMode()
{
    return static_cast<RenderMode>(s_GetRenderMode(this));
}

void Canvas::set_renderMode(RenderMode value)
{
    // The number is not checked here: a value cast from an integer outside 0 to 2 goes on
    // unchanged.
    s_SetRenderMode(this, static_cast<int32_t>(value));
}

bool Canvas::get_isRootCanvas()
{
    return s_GetIsRootCanvas(this);
}

Rect Canvas::get_pixelRect()
{
    Rect rect{};
    // The native fills the caller's rectangle instead of returning one. The cast relies on Rect
    // and Rectf having the same fields in the same order and size, so neither layout may change
    // alone.
    s_GetPixelRect(this, reinterpret_cast<Rectf*>(&rect));
    return rect;
}

float Canvas::get_referencePixelsPerUnit()
{
    return s_GetReferencePixelsPerUnit(this);
}

void Canvas::set_referencePixelsPerUnit(float value)
{
    s_SetReferencePixelsPerUnit(this, value);
}

bool Canvas::get_pixelPerfect()
{
    return s_GetPixelPerfect(this);
}

int32_t Canvas::get_renderOrder()
{
    return s_GetRenderOrder(this);
}

bool Canvas::get_overrideSorting()
{
    return s_GetOverrideSorting(this);
}

void Canvas::set_overrideSorting(bool value)
{
    s_SetOverrideSorting(this, value);
}

int32_t Canvas::get_sortingOrder()
{
    return s_GetSortingOrder(this);
}

void Canvas::set_sortingOrder(int32_t value)
{
    s_SetSortingOrder(this, value);
}

int32_t Canvas::get_targetDisplay()
{
    return s_GetTargetDisplay(this);
}

int32_t Canvas::get_sortingLayerID()
{
    return s_GetSortingLayerID(this);
}

void Canvas::set_sortingLayerID(int32_t value)
{
    s_SetSortingLayerID(this, value);
}

AdditionalCanvasShaderChannels Canvas::get_additionalShaderChannels()
{
    return static_cast<AdditionalCanvasShaderChannels>(s_GetAdditionalShaderChannels(this));
}

void Canvas::set_additionalShaderChannels(AdditionalCanvasShaderChannels value)
{
    // The channels are single bits, so a combination crosses as one number: TexCoord1 with Normal
    // is 1 + 8 = 9.
    s_SetAdditionalShaderChannels(this, static_cast<int32_t>(value));
}

ScriptRuntime::Ref<Canvas> Canvas::get_rootCanvas()
{
    return ScriptRuntime::As<Canvas>(s_GetRootCanvas(this));
}

ScriptRuntime::Ref<Material> Canvas::GetDefaultCanvasMaterial()
{
    return ScriptRuntime::As<Material>(s_GetDefaultCanvasMaterial());
}

ScriptRuntime::Ref<Material> Canvas::GetETC1SupportedCanvasMaterial()
{
    return ScriptRuntime::As<Material>(s_GetETC1SupportedCanvasMaterial());
}

void Canvas::SendWillRenderCanvases()
{
    // Read once into a local reference, so that the test and the call use the same list, and the
    // list stays alive while it runs even if a subscriber changes the event. The reference is null
    // when nobody has subscribed.
    ScriptRuntime::Ref<WillRenderCanvases> subscribers = s_WillRenderCanvases.LoadAtomic();
    if (subscribers)
        subscribers->Invoke();
}

void Canvas::ForceUpdateCanvases()
{
    // Nothing records this call, so the frame's own call still runs the subscribers again.
    SendWillRenderCanvases();
}
} // namespace QuarnEngine
