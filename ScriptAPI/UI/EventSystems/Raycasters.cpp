#include "ScriptAPI/UI/EventSystems/Raycasters.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include <string>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

void BaseRaycaster::OnEnable()
{
    RaycasterRegistry::AddRaycaster(Ref<BaseRaycaster>(this));
}

void BaseRaycaster::OnDisable()
{
    RaycasterRegistry::RemoveRaycasters(Ref<BaseRaycaster>(this));
}

Ref<BaseRaycaster> BaseRaycaster::get_rootRaycaster()
{
    if (!m_RootRaycaster)
    {
        Ref<System::Array<BaseRaycaster>> casters = get_gameObject()->GetComponentsInParent<BaseRaycaster>();
        if (casters && casters->Length() > 0)
            m_RootRaycaster = (*casters)[casters->Length() - 1];
    }
    return m_RootRaycaster;
}

Ref<System::String> BaseRaycaster::ToString()
{
    Ref<Camera> camera = get_eventCamera();
    const std::string text = "Name: " + get_gameObject()->ToString()->ToUtf8() +
                             "\neventCamera: " + (camera ? camera->ToString()->ToUtf8() : std::string("null")) +
                             "\nsortOrderPriority: " + std::to_string(get_sortOrderPriority()) +
                             "\nrenderOrderPriority: " + std::to_string(get_renderOrderPriority());
    return System::String::FromUtf8(text);
}

Ref<RaycasterRegistry::RaycasterList> RaycasterRegistry::GetRaycasters()
{
    if (s_Raycasters.IsNull())
        s_Raycasters = ScriptRuntime::New<RaycasterList>();
    return s_Raycasters;
}

void RaycasterRegistry::AddRaycaster(Ref<BaseRaycaster> baseRaycaster)
{
    Ref<RaycasterList> raycasters = GetRaycasters();
    if (!raycasters->Contains(baseRaycaster))
        raycasters->Add(baseRaycaster);
}

void RaycasterRegistry::RemoveRaycasters(Ref<BaseRaycaster> baseRaycaster)
{
    Ref<RaycasterList> raycasters = GetRaycasters();
    if (raycasters->Contains(baseRaycaster))
        raycasters->Remove(baseRaycaster);
}

Ref<Canvas> GraphicRaycaster::get_canvas()
{
    if (!m_Canvas)
        m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

void GraphicRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<RaycastResults> resultAppendList)
{
    Ref<Canvas> canvas = get_canvas();
    if (!canvas)
        return;
    const GraphicRegistry::GraphicSet& graphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    const Vector2 position = eventData->get_position();
    for (int32_t i = graphics.Count() - 1; i >= 0; --i)
    {
        const Ref<Graphic>& graphic = graphics[i];
        // Cheap tests first: the graphic's own flag and its renderer's cull state (a graphic without a
        // renderer draws nothing to cull).
        if (!graphic->get_raycastTarget())
            continue;
        if (Ref<CanvasRenderer> renderer = graphic->get_canvasRenderer(); renderer && renderer->get_cull())
            continue;
        Ref<RectTransform> rect = ScriptRuntime::As<RectTransform>(graphic->get_transform());
        if (!rect || !RectTransformUtility::RectangleContainsScreenPoint(rect, position, Ref<Camera>()) ||
            !CanvasGroup::AllowsRaycasts(Ref<Component>(graphic.Get())))
            continue;
        RaycastResult hit{};
        hit.gameObject = graphic->get_gameObject();
        hit.raycaster = Ref<BaseRaycaster>(this);
        hit.index = static_cast<float>(resultAppendList->Count());
        // The registry's order is the drawing order: a greater depth is drawn later, on top.
        hit.depth = i;
        hit.screenPosition = position;
        resultAppendList->Add(hit);
    }
}
} // namespace QuarnEngine::UI
