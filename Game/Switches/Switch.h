#pragma once
// Switch: the base of the level's switches. Each owns one channel of the SwitchRegistry (a fixed number
// from scene data, or the next free one handed out at initialisation): a press sets the channel on and,
// when momentary, turns the on-listeners on, otherwise toggles the listeners; a release sets the channel
// off and, when momentary, turns the off-listeners off. Only vehicles allowed by kind and not excluded
// press it, and only while the simulation runs (kSimulation and kSecondary). An animator, when the scene gives
// one, shows the channel's state in a bool parameter. Main thread only.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Libraries/StandardScripts/Models/ChangeNotifier.h"
#include "ScriptAPI/Animation/Animator.h"
#include "StandIns/GamePhysics2D/Fixture.h"

#include <cstdint>

namespace Brenvik
{
class FarseerRigidbody;
class SwitchRegistry;
class Vehicle;

class Switch : public StateListenerBehaviour
{
    SCRIPT_CLASS(Switch, StateListenerBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kPressSound = "switch_press";
    SCRIPT_HIDDEN static constexpr const char* kReleaseSound = "switch_release";
    SCRIPT_HIDDEN static constexpr const char* kImpactSound = "switch_impact";
    // The animator's bool parameter that shows the channel's state.
    SCRIPT_HIDDEN static constexpr const char* kAnimatorParameter = "On";

    void Ctor();

    void Awake() override;
    // Takes its channel number, waits for the broadcaster and the registry, then owns the channel.
    Ref<System::Object> OnInitialize() override;
    // While enabled (and once its channel is known) the animator follows the channel's changes.
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void UpdateAnimator();

    bool IsSimulating();
    bool CanBeTriggeredBy(Ref<Vehicle> entity);
    void SetSwitch(bool pressed);
    // The vehicle behind a fixture made by the game's colliders; null for any other fixture.
    static Ref<Vehicle> EntityOf(const Ref<GamePhysics::Fixture>& fixture);
    // Plays the sound at the switch's transform.
    SCRIPT_HIDDEN void PlaySound(const char* sound);

    int32_t id = 0;
    Ref<System::Collections::Generic::List<int32_t>> allowedKinds;
    bool momentary = false;
    Ref<SwitchRegistry> registry;
    Ref<FarseerRigidbody> body;
    Ref<QuarnEngine::Animator> animator;
    static inline int32_t nextId = 1;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void ListenToChannel(bool listen);

    Ref<Ostrevan::NotifierCallback> m_UpdateAnimator;
    bool m_Registered = false;
    bool m_Listening = false;
};
} // namespace Brenvik
