#pragma once
// KillZone: a trigger area of the level (a pit, an abyss, a hazard) that destroys the vehicles of the kinds
// it lists and breaks the bridge links that fall into it. Switched on while the level runs (the switchable
// base); switched off, or with no kinds listed, it refuses every overlap. A destroyed vehicle gets the
// zone's reason, the contact point and the zone's fade duration; a link's break is requested and applied at
// the next step. Main thread only, inside the simulation step for the trigger work.
#include "Game/LevelState/SwitchableBehaviour.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
class FarseerRigidbody;

class KillZone final : public SwitchableBehaviour
{
    SCRIPT_CLASS(KillZone, SwitchableBehaviour)

public:
    // The reason given to a vehicle that fell into a pit.
    static constexpr int32_t kFallReason = 1;

    void Ctor();

    // Waits for the state broadcaster, then watches its own body's trigger overlaps.
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();

    SCRIPT_EVENT_ON(Triggered, Triggered, System::Action<>)

    // The trigger's handler: destroys a listed vehicle or requests a link's break, then raises Triggered.
    void OnTriggerEntered(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                          Ref<GamePhysics::Contact> contact, bool& accept);

    Ref<System::Action<>> Triggered;
    int32_t reason = 0;
    Ref<System::Collections::Generic::List<int32_t>> vehicleKinds;
    float fadeDuration = 5.0f;
    Ref<FarseerRigidbody> body;
    bool slowOtherBody = false;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    // Whether the overlap ended something: a listed vehicle destroyed, or an unbroken link's break asked.
    SCRIPT_HIDDEN bool Handle(const Ref<GamePhysics::Fixture>& other, const Ref<GamePhysics::Contact>& contact);

    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        m_OnTriggerEntered;
};
} // namespace Brenvik
