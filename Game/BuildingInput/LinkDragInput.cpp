/*
 * Turns pointer events into link building. While active, the component listens to the pointer
 * controller: a press picks a joint and starts the builder's drag, movement shifts the link's end,
 * and a release commits the link and ends the drag. The builder holds the drag state, which the
 * handlers check first, so stray moves and releases do nothing. The interaction state is marked
 * busy in step with the drag.
 */
#include "Game/BuildingInput/LinkDragInput.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/PointerInputController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

Ref<System::Object> LinkDragInput::OnInitialize()
{
    // The scene's references where it gives them, else the scene's components found by the lookups.
    if (!interaction)
        interaction = Find<EditorInteractionState>(this, Ref<System::String>());
    // A reference that is already set contributes a null routine to the set, so only missing ones
    // are looked up.
    Ref<System::Object> pointerFound = pointer ? Ref<System::Object>() : ResolveComponent<PointerInputController>(this, pointer);
    Ref<System::Object> builderFound = builder ? Ref<System::Object>() : ResolveComponent<LinkBuilder>(this, builder);
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(), pointerFound, builderFound);
}

void LinkDragInput::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    Subscribe(true);
}

void LinkDragInput::OnDeactivate()
{
    Subscribe(false);
    // Once unsubscribed, no release can reach this component, so the busy state is cleared here.
    SetBusy(false);
    Ostrevan::ExtendedBehaviour::OnDeactivate();
}

void LinkDragInput::Subscribe(bool subscribe)
{
    // Makes repeated calls harmless. Without a pointer the flag stays false, so a later activation
    // can still subscribe.
    if (subscribe == m_Subscribed || !pointer)
        return;
    Ref<PointerHandler> pressed = PointerHandler::Bind<&LinkDragInput::OnPressed>(this);
    Ref<DragHandler> dragged = DragHandler::Bind<&LinkDragInput::OnDragged>(this);
    Ref<PointerHandler> released = PointerHandler::Bind<&LinkDragInput::OnReleased>(this);
    if (subscribe)
    {
        pointer->add_PointerPressed(pressed);
        pointer->add_Dragged(dragged);
        pointer->add_PointerReleased(released);
    }
    else
    {
        pointer->remove_PointerPressed(pressed);
        pointer->remove_Dragged(dragged);
        pointer->remove_PointerReleased(released);
    }
    m_Subscribed = subscribe;
}

void LinkDragInput::SetBusy(bool busy)
{
    if (!interaction)
        return;
    // The end of a drag leaves another tool's mode alone.
    if (busy)
        interaction->SetMode(EditorMode::Moving);
    else if (interaction->get_Mode() == EditorMode::Moving)
        interaction->SetMode(EditorMode::Idle);
    // Runs whatever the mode is: ending a drag while another tool's mode is set keeps that mode
    // but still marks the interaction idle.
    interaction->SetIdle(!busy);
}

void LinkDragInput::OnPressed(int32_t button, Vector2 position)
{
    if (button != kPrimaryButton || !builder || builder->IsDragging())
        return;
    Ref<BridgeJoint> joint = builder->PickJoint(Vector3{position.x, position.y, 0.0f});
    if (!joint)
        return;
    builder->BeginDrag(joint);
    builder->EnterDragMode();
    // Asks the builder instead of assuming success: if no drag began, the interaction stays idle.
    SetBusy(builder->IsDragging());
}

void LinkDragInput::OnDragged(Vector2, Vector2 position, Vector2)
{
    if (builder && builder->IsDragging())
        builder->MoveEnd(Vector3{position.x, position.y, 0.0f});
}

void LinkDragInput::OnReleased(int32_t button, Vector2 position)
{
    if (button != kPrimaryButton || !builder || !builder->IsDragging())
        return;
    // Cleared before the commit because OnRefused may write it during that call; clearing it
    // afterwards would lose the reason.
    lastRefusal = LinkRefusal::None;
    if (builder->CommitDrag(LinkBuilder::ReleaseCallback::Bind<&LinkDragInput::OnRefused>(this), false, Vector3{position.x, position.y, 0.0f}))
        ++placedCount;
    // Ends the drag whether or not a link was placed, so a refused release does not block the next
    // press.
    builder->EndDrag();
    SetBusy(false);
}

void LinkDragInput::OnRefused(Ref<BridgeJoint>, Ref<BridgeJoint>, LinkRefusal refusal)
{
    lastRefusal = refusal;
}
} // namespace Brenvik
