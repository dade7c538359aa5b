/*
 * Draws a line from the selected element to the pointer while a connection is being made. The
 * connection tool's pointer events and each refresh lead to UpdateLine, which takes the line out
 * of the shared drawer and adds it again only when both ends are known. Disabling removes the
 * line; destruction ends the subscription.
 */
#include "Game/EditorHandles/ConnectionPreviewLine.h"

#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/Highlights/ConnectionTargetLines.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void ConnectionPreviewLine::Ctor()
{
    // One line object is reused throughout, so the drawer can be asked to remove the same one that
    // was added.
    line = ScriptRuntime::New<EditorLine>();
    line->color = QuarnEngine::Color{0.0f, 1.0f, 0.0f, 1.0f};
    lineColor = QuarnEngine::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    // The plane z = 0, on which the pointer's ray is turned into a world point.
    plane.Ctor(QuarnEngine::Vector3{0.0f, 0.0f, -1.0f}, QuarnEngine::Vector3{});
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> ConnectionPreviewLine::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ConnectionPreviewLine::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of4(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<IEditorSelectionSource>(this, selectionSource),
                                       ResolveComponent<ConnectionTool>(this, connectionTool),
                                       ResolveComponent<OstrevanAudio::CameraProjectionController>(this, cameraAdapter));
    if (!connectionTool)
        co_return;
    // Kept in a field so that OnDestroy can remove the same delegate.
    m_OnPointerMoved = System::Action<QuarnEngine::Vector2>::Bind<&ConnectionPreviewLine::UpdateLine>(this);
    connectionTool->add_PointerMoved(m_OnPointerMoved);
}

void ConnectionPreviewLine::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    if (connectionTool && m_OnPointerMoved)
        connectionTool->remove_PointerMoved(m_OnPointerMoved);
}

void ConnectionPreviewLine::UpdateLine(QuarnEngine::Vector2 screenPoint)
{
    Ref<EditorLineDrawer> drawer = EditorLineDrawer::get_Instance();
    if (!drawer)
        return;
    // Removed before the checks, so an early return leaves no outdated line on screen.
    drawer->Remove(line);
    Ref<IHighlightElement> selected = ConnectionLineSupport::SelectedHighlightElement(selectionSource);
    if (!cameraAdapter || !selected)
        return;
    const QuarnEngine::Ray ray = cameraAdapter->ScreenPointToRay(QuarnEngine::Vector3{screenPoint.x, screenPoint.y, 0.0f});
    float distance = 0.0f;
    if (!plane.Raycast(ray, ScriptRuntime::Out<float>(distance)))
        return;
    const QuarnEngine::Vector3 from = selected->get_Transform()->get_position();
    const QuarnEngine::Vector3 to = ray.get_origin() + ray.get_direction() * distance;
    line->start = QuarnEngine::Vector2{from.x, from.y};
    line->end = QuarnEngine::Vector2{to.x, to.y};
    line->color = lineColor;
    drawer->Add(line);
}

void ConnectionPreviewLine::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (connectionTool)
        UpdateLine(connectionTool->get_PointerPosition());
}

void ConnectionPreviewLine::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    // Existence is asked first, so get_Instance is not called when there is no drawer.
    if (EditorLineDrawer::DoesInstanceExist())
        EditorLineDrawer::get_Instance()->Remove(line);
}
} // namespace Brenvik
