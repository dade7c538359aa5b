#include "ScriptAPI/UIModule/Canvas.h"

#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

namespace QuarnEngine::UI
{
namespace
{
using ScriptRuntime::InternalCall;
using Self = ScriptingObjectPtr;

// The natives by the types their binding rows will give them.
constinit InternalCall<int32_t(Self)> s_GetRenderMode("QuarnEngine.Canvas::get_renderMode()");
constinit InternalCall<void(Self, int32_t)> s_SetRenderMode("QuarnEngine.Canvas::set_renderMode(QuarnEngine.RenderMode)");
constinit InternalCall<bool(Self)> s_GetIsRootCanvas("QuarnEngine.Canvas::get_isRootCanvas()");
constinit InternalCall<void(Self, Rect*)> s_GetPixelRect("QuarnEngine.Canvas::get_pixelRect_Injected(QuarnEngine.Rect&)");
constinit InternalCall<float(Self)> s_GetReferencePixelsPerUnit("QuarnEngine.Canvas::get_referencePixelsPerUnit()");
constinit InternalCall<void(Self, float)> s_SetReferencePixelsPerUnit("QuarnEngine.Canvas::set_referencePixelsPerUnit(System.Single)");
constinit InternalCall<bool(Self)> s_GetPixelPerfect("QuarnEngine.Canvas::get_pixelPerfect()");
constinit InternalCall<int32_t(Self)> s_GetRenderOrder("QuarnEngine.Canvas::get_renderOrder()");
constinit InternalCall<bool(Self)> s_GetOverrideSorting("QuarnEngine.Canvas::get_overrideSorting()");
constinit InternalCall<void(Self, bool)> s_SetOverrideSorting("QuarnEngine.Canvas::set_overrideSorting(System.Boolean)");
constinit InternalCall<int32_t(Self)> s_GetSortingOrder("QuarnEngine.Canvas::get_sortingOrder()");
constinit InternalCall<void(Self, int32_t)> s_SetSortingOrder("QuarnEngine.Canvas::set_sortingOrder(System.Int32)");
constinit InternalCall<int32_t(Self)> s_GetTargetDisplay("QuarnEngine.Canvas::get_targetDisplay()");
constinit InternalCall<int32_t(Self)> s_GetSortingLayerID("QuarnEngine.Canvas::get_sortingLayerID()");
constinit InternalCall<void(Self, int32_t)> s_SetSortingLayerID("QuarnEngine.Canvas::set_sortingLayerID(System.Int32)");
constinit InternalCall<int32_t(Self)> s_GetAdditionalShaderChannels("QuarnEngine.Canvas::get_additionalShaderChannels()");
constinit InternalCall<void(Self, int32_t)> s_SetAdditionalShaderChannels(
    "QuarnEngine.Canvas::set_additionalShaderChannels(QuarnEngine.AdditionalCanvasShaderChannels)");
constinit InternalCall<ScriptingObjectPtr(Self)> s_GetRootCanvas("QuarnEngine.Canvas::get_rootCanvas()");
constinit InternalCall<ScriptingObjectPtr()> s_GetDefaultCanvasMaterial("QuarnEngine.Canvas::GetDefaultCanvasMaterial()");
constinit InternalCall<ScriptingObjectPtr()> s_GetETC1SupportedCanvasMaterial("QuarnEngine.Canvas::GetETC1SupportedCanvasMaterial()");
} // namespace

RenderMode Canvas::get_renderMode()
{
    return static_cast<RenderMode>(s_GetRenderMode(this));
}

void Canvas::set_renderMode(RenderMode value)
{
    s_SetRenderMode(this, static_cast<int32_t>(value));
}

bool Canvas::get_isRootCanvas()
{
    return s_GetIsRootCanvas(this);
}

Rect Canvas::get_pixelRect()
{
    Rect rect{};
    s_GetPixelRect(this, &rect);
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

void Canvas::set_scaleFactor(float value)
{
    m_ScaleFactor = value;
}

void Canvas::SendWillRenderCanvases()
{
    ScriptRuntime::Ref<WillRenderCanvases> subscribers = s_WillRenderCanvases.LoadAtomic();
    if (subscribers)
        subscribers->Invoke();
}

void Canvas::ForceUpdateCanvases()
{
    SendWillRenderCanvases();
}
} // namespace QuarnEngine::UI
