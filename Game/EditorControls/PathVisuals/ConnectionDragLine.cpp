/*
 * Turns pointer positions into the length and rotation of a canvas line. OnInitialize takes the
 * line's own rectangle and its parent's as the anchor, and the coroutine resolves the remaining
 * references and subscribes UpdateLine to the connection tool. From then on each pointer move
 * redraws the line, until OnDestroy removes the handler.
 */
#include "Game/EditorControls/PathVisuals/ConnectionDragLine.h"

#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/IHighlightElementSource.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

namespace Brenvik
{
using QuarnEngine::Vector2;

Ref<System::Object> ConnectionDragLine::OnInitialize()
{
    line = GetComponent<QuarnEngine::RectTransform>();
    if (Ref<QuarnEngine::Transform> parent = get_transform()->get_parent())
        anchor = parent->GetComponent<QuarnEngine::RectTransform>();
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ConnectionDragLine::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of5(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<ConnectionTool>(this, connectionTool),
                                       ResolveComponent<QuarnEngine::Canvas>(this, canvas),
                                       ResolveComponent<EditorInteractionState>(this, editorState),
                                       ResolveComponent<IHighlightElementSource>(this, elementSource));
    if (!connectionTool)
        co_return;
    // The action is kept in a member so that OnDestroy can remove the same one that was added
    // here.
    m_OnPointerMoved = System::Action<Vector2>::Bind<&ConnectionDragLine::UpdateLine>(this);
    connectionTool->add_PointerMoved(m_OnPointerMoved);
}

void ConnectionDragLine::OnDestroy()
{
    if (connectionTool && m_OnPointerMoved)
        connectionTool->remove_PointerMoved(m_OnPointerMoved);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

Ref<IHighlightElement> ConnectionDragLine::get_CurrentElement()
{
    return elementSource ? elementSource->get_Element() : Ref<IHighlightElement>();
}

void ConnectionDragLine::UpdateLine(Vector2 screenPosition)
{
    if (!line || !anchor)
        return;
    Ref<QuarnEngine::Camera> camera = canvas ? canvas->get_worldCamera() : Ref<QuarnEngine::Camera>();
    Vector2 local{};
    // A failed conversion is treated as the pointer being on the anchor, so the line shrinks to
    // length 0.
    if (!QuarnEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(anchor, screenPosition, camera, local))
        local = Vector2{};
    // The y size is the line's thickness and stays as it was. A pointer at local (-6, 8) gives a
    // length of 10 and an angle of about 127 degrees.
    line->set_sizeDelta(Vector2{local.get_magnitude(), line->get_sizeDelta().y});
    line->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, Vector2::SignedAngle(Vector2{1.0f, 0.0f}, local)));
}
} // namespace Brenvik
