#pragma once
// BridgeElement: the base of the bridge's joints and links. It holds the element's rigid body, its owning
// BridgeController, its change, selection, broken and destroyed events, the preview and anchored flags and
// its life-cycle flags. Initialising makes the body kinematic without gravity; SetDynamic switches the body
// only while the simulation stepper lets elements switch. Main thread only.
#include "Game/Events/GameEvent.h"
#include "Game/Selection/IPickable.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class BridgeController;
class FarseerRigidbody;

class BridgeElement : public Ostrevan::ExtendedBehaviour, public IPickable
{
    SCRIPT_CLASS(BridgeElement, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kJointKind = 0;
    static constexpr int32_t kLinkKind = 1;

    void Ctor();

    // The controller (singleton) and the body when unset; kinematic, gravity ignored, the controller's
    // element damping; alive and initialised.
    virtual void ElementInitialize();
    // Undoes the initialisation (the subclasses unregister and clear their state); not alive afterwards.
    virtual void ElementDeinitialize();
    // Engine message: an element still alive deinitialises before it goes.
    void OnDestroy();
    // Whether the element's OnDestroy ran in this life (the engine destroying its object, or a pool
    // replaying the message as it takes the element back): whatever it would take down with it is
    // left to the engine, never sent back through the pools.
    SCRIPT_HIDDEN bool IsGoingWithItsObject() const { return m_GoingWithItsObject; }
    // A dynamic body with the element's mass (1 when not positive) or a kinematic one; nothing unless the
    // stepper allows switching and the type changes.
    void SetDynamic(bool dynamic);
    bool IsDynamic();
    // Once: destroyed flag, the hook, the destroyed event (unless skipped), deinitialisation, then pooled
    // (or engine) destruction.
    void DestroyElement(bool skipDestroyedEvent);
    // Raised when the element gains or loses the pick, and for the links of a moved joint.
    void RaiseSelectionChanged() override;

    virtual int32_t GetElementKind() = 0;
    virtual void PrepareChange() {}
    virtual void OnElementDestroyed() {}
    virtual float GetMass() = 0;

    bool get_IsAlive() { return alive; }
    bool get_IsDestroyed() { return destroyedFlag; }

    Ref<GameEvent> changed;
    Ref<GameEvent> SelectionChanged;
    Ref<GameEvent> broken;
    Ref<GameEvent> destroyed;
    bool preview = false;
    bool anchored = false;
    bool useSecondPrefabSet = false;
    Ref<FarseerRigidbody> body;
    Ref<BridgeController> controller;
    bool destroyedFlag = false;
    bool alive = false;
    bool initialised = false;

protected:
    // Whether the element has its controller.
    SCRIPT_HIDDEN bool HasController();

private:
    bool m_GoingWithItsObject = false;
};
} // namespace Brenvik
