/*
 * Holds the checks and actions that the building input styles share. Initialisation resolves the
 * mover, blocker, selection manager and permissions; the styles then turn gestures into calls
 * here. UpdateSelection and DeleteHighlighted act on the part currently picked in the selection
 * manager, and the joint mover carries out the change. A move in progress is ended on
 * initialisation and again on each subscription.
 */
#include "Game/BuildingInput/BuildPointerInput.h"

#include "Game/Bridge/BridgeElement.h"
#include "Game/Bridge/LinkModeToggle.h"
#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/BuildPointerInputDetail.h"
#include "Game/BuildingInput/ControllerCursor.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/JointMover.h"
#include "Game/Input/PointerDeviceCheck.h"
#include "Game/Input/PointerHistory.h"
#include "Game/Input/PointerInputController.h"
#include "Game/Input/PointerNames.h"
#include "Game/Input/UiHitTester.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Object.h"

#include <cstring>

namespace Brenvik
{

Ref<System::Object> BuildPointerInput::OnInitialize()
{
    Ref<System::Object> first = Ostrevan::RoutineSet::Of5(
        Ostrevan::ExtendedBehaviour::OnInitialize(), ResolveComponent<JointMover>(this, jointMover),
        ResolveComponent<BuildInputBlocker>(this, inputBlocker), ResolveComponent<Session::SelectionManager>(this, highlight),
        ResolveComponent<TutorialPermissions>(this, permissions));
    // The mover may not be resolved yet at this point; Subscribe makes the same call when the
    // handler is attached.
    if (jointMover)
        jointMover->EndMove();
    return first;
}

void BuildPointerInput::Subscribe(Ref<PointerInputController> source)
{
    (void)source;
    if (jointMover)
        jointMover->EndMove();
}

void BuildPointerInput::Unsubscribe(Ref<PointerInputController> source)
{
    (void)source;
}

Vector2 BuildPointerInput::AdjustForFinger(Vector2 screenPosition)
{
    // Screen y grows upwards, so adding moves the point above the finger: at 40 dots per
    // centimetre, 0.7 cm gives 28 pixels.
    if (UsesFingerOffset())
        screenPosition.y += kFingerOffsetCm * Ostrevan::ScreenUtility::DotsPerCentimeter();
    return screenPosition;
}

Ref<System::Object> BuildPointerInput::GetDescription()
{
    return DebugText();
}

bool BuildPointerInput::IsBlocked()
{
    // A missing blocker counts as not blocked, whereas a missing gate in IsInputAllowed counts as
    // not allowed.
    return inputBlocker && inputBlocker->blocked;
}

bool BuildPointerInput::MayMove()
{
    // Includes the mover's presence, so a caller that passes this check can use jointMover
    // directly.
    return permissions && permissions->get_Permission17() && jointMover;
}

bool BuildPointerInput::IsInputAllowed(const Ref<EditorInteractionState>& gate)
{
    return gate && gate->get_IsInputAllowed();
}

bool BuildPointerInput::IsSuspended(const Ref<OverlayState>& overlay)
{
    return overlay && overlay->get_IsSuspended();
}

void BuildPointerInput::PlaySound(const char* name)
{
    OstrevanAudio::AudioController::Play(System::String::FromUtf8(name));
}

void BuildPointerInput::MoveJointTo(Vector2 position)
{
    // Passes both the joint found within kSnapRadius and the raw position to the mover. The caller
    // must have checked jointMover.
    jointMover->MoveTo(jointMover->FindSnapJoint(position, kSnapRadius), position);
}

void BuildPointerInput::UpdateSelection()
{
    // Leaves selectionReady as it was, unlike the case below where nothing is picked, which clears
    // it.
    if (IsBlocked() || !MayMove() || !highlight)
        return;
    Ref<System::Object> hovered = highlight->get_Picked();
    if (!BuildPointerInputDetail::IsPresent(hovered))
    {
        selectionReady = false;
        return;
    }
    Ref<BridgeElement> element = ScriptRuntime::As<BridgeElement>(hovered);
    // A link cannot be moved like a joint, so it leaves the selection not ready and never reaches
    // the mover.
    selectionReady = !(element && element->GetElementKind() == BridgeElement::kLinkKind);
    if (selectionReady)
        jointMover->SelectForMove(hovered);
}

void BuildPointerInput::DeleteHighlighted(Vector2 screenPosition)
{
    // Deleting has its own permission, separate from the one MayMove reads.
    if (!permissions || !permissions->get_Permission18() || !jointMover || !highlight)
        return;
    Ref<System::Object> hovered = highlight->get_Picked();
    if (BuildPointerInputDetail::IsPresent(hovered))
        jointMover->RemovePart(hovered, screenPosition);
}

void BuildPointerInput::RaiseInteractionEnded()
{
    // Null when nobody listens. The local reference keeps the handlers alive if one of them
    // unsubscribes during the call.
    if (Ref<System::Action<>> handlers = interactionEnded)
        handlers->Invoke();
}
} // namespace Brenvik
