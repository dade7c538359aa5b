/*
 * Settles the channel number, binds the switch to the registry, decides which vehicles count and
 * passes presses on. Initialisation is a coroutine that can end after the first enable, so
 * listening waits for m_Registered and is started again at the end. Derived classes call
 * SetSwitch, the registry changes the channel, and its change notification comes back through
 * UpdateAnimator.
 */
#include "Game/Switches/Switch.h"

#include "Game/LevelState/LevelState.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Switches/SwitchRegistry.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

#include <algorithm>

namespace Brenvik
{
using QuarnEngine::Object;

void Switch::Ctor()
{
    allowedKinds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    StateListenerBehaviour::Ctor();
}

void Switch::Awake()
{
    // Derived Awake methods test body right after calling this one, so it must be looked up here.
    body = GetComponent<FarseerRigidbody>();
    StateListenerBehaviour::Awake();
}

Ref<System::Object> Switch::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> Switch::Initialize()
{
    // Zero means the scene gave no number. With nextId at 1, a scene number of 7 raises it to 8,
    // and the next switch without a number takes 8 and leaves 9.
    if (id == 0)
        id = nextId++;
    else
        nextId = std::max(nextId, id + 1);
    Ref<System::Object> registryLookup;
    if (!registry)
        registryLookup = ResolveComponent<SwitchRegistry>(this, registry);
    co_yield Ostrevan::RoutineSet::Of(StateListenerBehaviour::OnInitialize(), registryLookup);
    // Without a registry the switch stays unregistered, and SetSwitch and ListenToChannel return
    // without doing anything.
    if (!registry)
        co_return;
    registry->RegisterSwitch(this);
    m_Registered = true;
    // The first enable came before the channel was known.
    if (get_isActiveAndEnabled())
        ListenToChannel(true);
}

void Switch::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    ListenToChannel(true);
}

void Switch::OnDisable()
{
    StateListenerBehaviour::OnDisable();
    ListenToChannel(false);
}

void Switch::ListenToChannel(bool listen)
{
    // OnEnable and the end of Initialize may both ask to listen; the comparison with m_Listening
    // keeps the callback from being added twice.
    if (listen == m_Listening || !m_Registered || !registry)
        return;
    // Bound once and kept, so that adding and removing use the same object. SetSwitch also passes
    // it as the idle listener, which the channel compares by pointer.
    if (!m_UpdateAnimator)
        m_UpdateAnimator =
            Ostrevan::NotifierCallback::Bind(this, [](Switch* self, Ostrevan::ChangeNotifier*) { self->UpdateAnimator(); });
    if (listen)
        registry->AddChangeListener(id, m_UpdateAnimator);
    else
        registry->RemoveChangeListener(id, m_UpdateAnimator);
    m_Listening = listen;
}

void Switch::UpdateAnimator()
{
    // The references' own tests are the engine objects' truth values (alive and not destroyed), without
    // the counted copies of op_Implicit.
    if (animator && registry)
        animator->SetBool(System::String::FromUtf8(kAnimatorParameter), registry->IsOn(id));
}

void Switch::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    if (registry)
        registry->UnregisterSwitch(this);
}

bool Switch::IsSimulating()
{
    if (!broadcaster)
        return false;
    const LevelState state = broadcaster->get_State();
    return LevelStates::IsRunning(state);
}

bool Switch::CanBeTriggeredBy(Ref<Vehicle> entity)
{
    // A missing broadcaster counts as not simulating, so nothing can press before it is known.
    if (!IsSimulating() || !entity || entity->excluded)
        return false;
    // An empty list allows every kind.
    return allowedKinds->Count() == 0 || allowedKinds->Contains(entity->kind);
}

void Switch::SetSwitch(bool pressed)
{
    if (!registry)
        return;
    // Without an animator its own listener does nothing: a channel that has no other is left untold.
    registry->DriveSwitch(id, pressed, momentary, animator ? nullptr : m_UpdateAnimator.Get());
}

Ref<Vehicle> Switch::EntityOf(const Ref<GamePhysics::Fixture>& fixture)
{
    if (!fixture)
        return {};
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(fixture);
    if (!collider)
        return {};
    // The collider may sit on a child object, so the search goes upwards from it.
    return collider->GetComponentInParent<Vehicle>();
}

void Switch::PlaySound(const char* sound)
{
    OstrevanAudio::AudioController::PlayAt(System::String::FromUtf8(sound), get_transform());
}
} // namespace Brenvik
