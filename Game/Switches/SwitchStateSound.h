#pragma once
// SwitchStateSound: plays one sound at its transform for every real change of its follower, the on sound
// or the off sound by the new value, while enabled. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class SwitchStateFollower;

class SwitchStateSound final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SwitchStateSound, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kOnSound = "switched_on";
    SCRIPT_HIDDEN static constexpr const char* kOffSound = "switched_off";

    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void PlaySound();

    Ref<SwitchStateFollower> follower;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void Listen(bool listen);

    Ref<System::Action<>> m_PlaySound;
    bool m_Listening = false;
};
} // namespace Brenvik
