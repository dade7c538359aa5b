/*
 * Narrows the pointer position down to at most one receiver a frame: camera ray, collider hit, the
 * collider's game object, then a component with the receiver interface. A missing link at any step
 * ends the frame without a call. Awake must have found the camera before Update does anything. No
 * receiver is remembered between frames, so a button let go away from an object gives that object
 * no up call.
 */
#include "Libraries/Plugins/Input/MouseRayCaster.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Physics.h"

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

namespace
{
// Looks only at the target's own components, in the order the engine returns them; parents are not
// searched.
Ref<IMouseRayReceiver> ReceiverOn(const Ref<QuarnEngine::GameObject>& target)
{
    const Ref<System::Array<QuarnEngine::Component>> components =
        target->GetComponents(ScriptRuntime::TypeOf<QuarnEngine::Component>());
    for (const Ref<QuarnEngine::Component>& component : *components)
        if (const Ref<IMouseRayReceiver> receiver = ScriptRuntime::As<IMouseRayReceiver>(component))
            return receiver;
    return nullptr;
}

using ButtonCall = void (IMouseRayReceiver::*)();

void PassButton(const char* name, IMouseRayReceiver& receiver, ButtonCall down, ButtonCall held, ButtonCall up)
{
    const Ref<System::String> button = System::String::FromUtf8(name);
    // Down is tested before held because a button also counts as held in the frame it goes down;
    // in the other order the down call would be lost.
    if (QuarnEngine::Input::GetButtonDown(button))
        (receiver.*down)();
    else if (QuarnEngine::Input::GetButton(button))
        (receiver.*held)();
    else if (QuarnEngine::Input::GetButtonUp(button))
        (receiver.*up)();
}
} // namespace

void MouseRayCaster::Awake()
{
    m_Camera = GetComponent<QuarnEngine::Camera>();
}

void MouseRayCaster::Update()
{
    if (!m_Camera)
        return;
    QuarnEngine::RaycastHit hit{};
    const QuarnEngine::Ray ray = m_Camera->ScreenPointToRay(QuarnEngine::Input::get_mousePosition());
    if (!QuarnEngine::Physics::Raycast(ray, ScriptRuntime::Out(hit), maxDistance, layerMask))
        return;
    const Ref<QuarnEngine::Collider> collider = hit.get_collider();
    if (!collider)
        return;
    const Ref<IMouseRayReceiver> receiver = ReceiverOn(collider->get_transform()->get_gameObject());
    if (!receiver)
        return;
    PassButton(kPrimaryButton, *receiver, &IMouseRayReceiver::OnPrimaryButtonDown, &IMouseRayReceiver::OnPrimaryButton,
               &IMouseRayReceiver::OnPrimaryButtonUp);
    // The second button has its own chain, so both can report in one frame.
    PassButton(kSecondaryButton, *receiver, &IMouseRayReceiver::OnSecondaryButtonDown,
               &IMouseRayReceiver::OnSecondaryButton, &IMouseRayReceiver::OnSecondaryButtonUp);
    receiver->OnMouseRayOver();
}
} // namespace OstrevanPlugins
