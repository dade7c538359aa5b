#pragma once
// A behaviour that plays a sound of the audio toolkit when enabled. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class PlaySoundOnEnable final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PlaySoundOnEnable, Ostrevan::ExtendedBehaviour)

public:
    enum class Mode : int32_t
    {
        kPlay = 0,
        kAttached = 1,
        kAtPosition = 2,
    };
    void OnEnable();

    Ref<System::String> soundId;
    int32_t mode = 0;
};
} // namespace Brenvik
