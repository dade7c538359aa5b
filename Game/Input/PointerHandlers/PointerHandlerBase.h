#pragma once
// The base of our two small pointer handler objects, one for touch and one for the mouse and the pad: each says what it
// is, is engaged while attached to a controller, maps positions unchanged, and passes its notifications (Notify) on to
// the listeners the controller gave it. Main thread.
#include "Game/Input/PointerTypes.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class PointerHandlerBase : public Ostrevan::ExtendedBehaviour, public IPointerHandler
{
    SCRIPT_CLASS(PointerHandlerBase, Ostrevan::ExtendedBehaviour)

public:
    void AddNotifyListener(Ref<System::Action<>> listener) override;
    void RemoveNotifyListener(Ref<System::Action<>> listener) override;
    void Attach(Ref<PointerInputController> controller) override { attached = controller; }
    void Detach(Ref<PointerInputController> controller) override;
    bool IsEngaged() override { return static_cast<bool>(attached); }
    Vector2 MapPosition(Vector2 position) override { return position; }
    void Notify();

    Ref<PointerInputController> attached;
    Ref<System::Action<>> listeners;
};
} // namespace Brenvik
