#include "ScriptAPI/UI/EventSystems/Raycasters.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

namespace QuarnEngine::UI
{
void BaseRaycaster::OnEnable()
{
    EventSystem::RegisterRaycaster(this);
}

void BaseRaycaster::OnDisable()
{
    EventSystem::UnregisterRaycaster(this);
}

void GraphicRaycaster::Raycast(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> resultAppendList)
{
    const Vector2 position = eventData->get_position();
    ScriptRuntime::Ref<Transform> root = get_transform();
    const std::vector<Graphic*>& graphics = Graphic::GetEnabledGraphics();
    int32_t depth = 0;
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it)
    {
        ScriptRuntime::Ref<Graphic> graphic(*it);
        ScriptRuntime::Ref<RectTransform> rect = ScriptRuntime::As<RectTransform>(graphic->get_transform());
        if (!rect || !rect->IsChildOf(root) ||
            !RectTransformUtility::RectangleContainsScreenPoint(rect, position, ScriptRuntime::Ref<Camera>()) ||
            !CanvasGroup::AllowsRaycasts(ScriptRuntime::Ref<Component>(graphic.Get())))
            continue;
        resultAppendList->Add(RaycastResult{graphic->get_gameObject(), ScriptRuntime::Ref<BaseRaycaster>(this), depth++});
    }
}
} // namespace QuarnEngine::UI
