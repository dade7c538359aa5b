/*
 * Keeps one handler on its follower's changes while enabled, with enabling, disabling and the end
 * of initialisation all passing through Listen, and plays a sound by the value the follower then
 * has.
 */
#include "Game/Switches/SwitchStateSound.h"

#include "Game/Switches/SwitchStateFollower.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using QuarnEngine::Object;

Ref<System::Object> SwitchStateSound::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> SwitchStateSound::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<SwitchStateFollower>(this, follower));
    // The first enable came before the follower was known.
    if (get_isActiveAndEnabled())
        Listen(true);
}

void SwitchStateSound::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    Listen(true);
}

void SwitchStateSound::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    Listen(false);
}

void SwitchStateSound::Listen(bool listen)
{
    // Without a follower the flag stays false, so the call made at the end of initialisation still
    // subscribes; repeating a call with the same value does nothing.
    if (listen == m_Listening || !follower)
        return;
    // Bound once and kept, so removal passes the same delegate that was added.
    if (!m_PlaySound)
        m_PlaySound = System::Action<>::Bind<&SwitchStateSound::PlaySound>(this);
    if (listen)
        follower->AddChangedHandler(m_PlaySound);
    else
        follower->RemoveChangedHandler(m_PlaySound);
    m_Listening = listen;
}

void SwitchStateSound::PlaySound()
{
    // The follower stores its value before it raises changed, so this reads the new one.
    const bool on = follower && follower->get_IsOn();
    OstrevanAudio::AudioController::PlayAt(System::String::FromUtf8(on ? kOnSound : kOffSound), get_transform());
}
} // namespace Brenvik
