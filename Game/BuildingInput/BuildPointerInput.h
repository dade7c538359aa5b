#pragma once
// The building pointer handlers: pointer gestures become bridge-building actions while a level is built: selecting a
// joint for moving, moving it with the pointer, placing it, deleting the highlighted bridge part and switching a
// link's kind by a click. BuildPointerInput holds what both input styles share. They are the pointer input
// controller's handler objects: attaching one subscribes it to the controller's events, mapped here once: a drag
// step is Dragged (the press position first, pointer 0), the touch select is the primary gesture, the mouse cancel a
// secondary-button release, the click Tapped. The moving itself is the joint mover's. Main thread.
#include "Game/Input/PointerTypes.h"
#include "Game/UiState/TextBuilder.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class BuildInputBlocker;
class EditorInteractionState;
class JointMover;
class OverlayState;
class TutorialPermissions;
namespace Session
{
class SelectionManager;
}

class BuildPointerInput : public Ostrevan::ExtendedBehaviour, public IPointerHandler
{
    SCRIPT_CLASS(BuildPointerInput, Ostrevan::ExtendedBehaviour)

public:
    using PlacedCallback = System::Action<Ref<System::Object>, Ref<System::Object>, int32_t>;
    SCRIPT_HIDDEN static constexpr const char* kMoveStartSound = "joint_pick_up";
    SCRIPT_HIDDEN static constexpr const char* kPlacedSound = "joint_put_down";
    // The joint snap radius of a moved joint, in bridge units.
    static constexpr float kSnapRadius = 0.49f;
    // How far above the finger a touch acts, in centimetres.
    static constexpr float kFingerOffsetCm = 0.7f;

    Ref<System::Object> OnInitialize() override;
    virtual bool UsesFingerOffset() = 0;
    virtual Ref<System::String> DebugText() = 0;
    // Ends any move in progress; the styles then subscribe their handlers.
    virtual void Subscribe(Ref<PointerInputController> source);
    virtual void Unsubscribe(Ref<PointerInputController> source);
    Vector2 AdjustForFinger(Vector2 screenPosition);
    void UpdateSelection();
    void DeleteHighlighted(Vector2 screenPosition);
    void RaiseInteractionEnded();

    void AddNotifyListener(Ref<System::Action<>> listener) override { add_interactionEnded(listener); }
    void RemoveNotifyListener(Ref<System::Action<>> listener) override { remove_interactionEnded(listener); }
    void Attach(Ref<PointerInputController> controller) override { Subscribe(controller); }
    void Detach(Ref<PointerInputController> controller) override { Unsubscribe(controller); }
    bool IsEngaged() override { return UsesFingerOffset(); }
    Vector2 MapPosition(Vector2 position) override { return AdjustForFinger(position); }
    Ref<System::Object> GetDescription() override;

    SCRIPT_EVENT(interactionEnded, System::Action<>)
    Ref<JointMover> jointMover;
    Ref<TutorialPermissions> permissions;
    Ref<BuildInputBlocker> inputBlocker;
    Ref<Session::SelectionManager> highlight;
    bool selectionReady = false;

protected:
    SCRIPT_HIDDEN bool IsBlocked();
    SCRIPT_HIDDEN bool MayMove();
    SCRIPT_HIDDEN static bool IsInputAllowed(const Ref<EditorInteractionState>& gate);
    SCRIPT_HIDDEN static bool IsSuspended(const Ref<OverlayState>& overlay);
    SCRIPT_HIDDEN static void PlaySound(const char* name);
    SCRIPT_HIDDEN void MoveJointTo(Vector2 position);
};
} // namespace Brenvik
