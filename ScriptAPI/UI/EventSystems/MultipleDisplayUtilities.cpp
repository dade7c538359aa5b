/*
 * Chooses between deferred and immediate destruction, and translates pointer positions between
 * displays and resolutions.
 */
#include "ScriptAPI/UI/EventSystems/MultipleDisplayUtilities.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

void Misc::Destroy(Ref<QuarnEngine::Object> obj)
{
    if (!obj)
        return;
    if (!Application::get_isPlaying())
    {
        QuarnEngine::Object::DestroyImmediate(obj);
        return;
    }
    // Destruction waits for the frame's end, so detaching first keeps the object from still
    // counting among its parent's children until then.
    if (Ref<GameObject> gameObject = ScriptRuntime::As<GameObject>(obj))
        gameObject->get_transform()->set_parent(nullptr);
    QuarnEngine::Object::Destroy(obj, 0.0f);
}

void Misc::DestroyImmediate(Ref<QuarnEngine::Object> obj)
{
    if (!obj)
        return;
    if (Application::get_isEditor())
        QuarnEngine::Object::DestroyImmediate(obj);
    else
        QuarnEngine::Object::Destroy(obj, 0.0f);
}

bool MultipleDisplayUtilities::GetRelativeMousePositionForDrag(Ref<PointerEventData> eventData, Vector2& position)
{
    const int32_t pressDisplay = eventData->get_pointerPressRaycast().displayIndex;
    const Vector2 at = eventData->get_position();
    const Vector3 relative = Display::RelativeMouseAt(Vector3{at.x, at.y, 0.0f});
    // The z of the relative position carries the display index; it must match the display recorded
    // at the press.
    if (static_cast<int32_t>(relative.z) != pressDisplay)
        return false;
    position = pressDisplay != 0 ? Vector2{relative.x, relative.y} : at;
    return true;
}

Vector2 MultipleDisplayUtilities::GetMousePositionRelativeToMainDisplayResolution()
{
    const Vector3 mouse = Input::get_mousePosition();
    Ref<Display> main = Display::get_main();
    const int32_t renderingHeight = main->get_renderingHeight();
    const int32_t systemHeight = main->get_systemHeight();
    Vector2 position{mouse.x, mouse.y};
    // With equal heights there is no unused strip to correct for.
    if (renderingHeight == systemHeight)
        return position;
    // Rendering 720 high on a 1080 display, a mouse y of -10 lies outside and becomes -10 + 360 =
    // 350, while a point inside the rendered area stays as it is.
    if (position.y < 0.0f || position.x < 0.0f || position.y > static_cast<float>(renderingHeight) ||
        position.x > static_cast<float>(main->get_renderingWidth()))
        position.y += static_cast<float>(systemHeight - renderingHeight);
    return position;
}
} // namespace QuarnEngine::UI
