/*
 * Lets scroll controls report user interaction through optional callbacks and scales a texture's
 * tiling with a transform. The scroll overrides run the base handler first, so a callback sees the
 * control after it has handled the event.
 */
#include "Game/SceneComponents/InterfaceComponents.h"

#include "ScriptAPI/Core/Renderer.h"

namespace Brenvik
{
namespace InterfaceComponentsCpp
{
constexpr const char* kMainTexture = "_MainTex";
}

void NotifyingScrollRect::OnBeginDrag(Ref<QuarnEngine::UI::PointerEventData> eventData)
{
    QuarnEngine::UI::ScrollRect::OnBeginDrag(eventData);
    if (interactionStarted)
        interactionStarted->Invoke();
}

void NotifyingScrollRect::OnScroll(Ref<QuarnEngine::UI::PointerEventData> eventData)
{
    QuarnEngine::UI::ScrollRect::OnScroll(eventData);
    if (interactionStarted)
        interactionStarted->Invoke();
}

void NotifyingScrollbar::Notify()
{
    if (notify)
        notify->Invoke();
}

void NotifyingScrollbar::OnBeginDrag(Ref<QuarnEngine::UI::PointerEventData> eventData)
{
    QuarnEngine::UI::Scrollbar::OnBeginDrag(eventData);
    Notify();
}

void TextureTilingByScale::Start()
{
    material = GetComponent<QuarnEngine::Renderer>()->get_material();
    const QuarnEngine::Vector3 scale = scaleSource->get_localScale();
    // A local scale of (4, 2) with tilingPerUnit (0.5, 1) gives a texture scale of (2, 2). Later
    // changes of the transform's scale are not picked up, since Update only reapplies this result.
    textureScale = QuarnEngine::Vector2{scale.x * tilingPerUnit.x, scale.y * tilingPerUnit.y};
}

void TextureTilingByScale::Update()
{
    if (material)
        material->SetTextureScale(SCRIPT_STR(InterfaceComponentsCpp::kMainTexture), textureScale);
}
} // namespace Brenvik
