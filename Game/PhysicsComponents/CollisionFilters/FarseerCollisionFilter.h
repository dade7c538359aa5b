#pragma once
// Collision filters: an optional component next to a FarseerCollider whose useCollisionFilter is on. The
// collider asks it about every new contact, and it answers kPass (the contact goes on), kIgnore (the
// contact is cancelled: no response, no events) or kAsTrigger (the contact goes into the trigger
// mechanism). The base applies the common rules (trigger contacts, a layer mask) and leaves the rest to
// its subclass. VelocityDirectionFilter lets contacts through only for relative motion within an angular
// opening about the object's up direction. Main thread only (inside the physics step).
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Fixture.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class FarseerCollisionFilter : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FarseerCollisionFilter, QuarnEngine::MonoBehaviour)

public:
    static constexpr int32_t kPass = 0;
    static constexpr int32_t kIgnore = 1;
    static constexpr int32_t kAsTrigger = 2;

    // The collider's entry point: 0 for trigger contacts (unless filterTriggers), 1 when the second
    // fixture's collider is on an ignored layer (with useLayerMask), else Decide.
    int32_t Filter(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other, Ref<GamePhysics::Contact> contact);
    virtual int32_t Decide(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                           Ref<GamePhysics::Contact> contact) = 0;

    bool useLayerMask = false;
    QuarnEngine::LayerMask ignoredLayers{};
    bool filterTriggers = false;
};
} // namespace Brenvik
