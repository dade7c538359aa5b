#pragma once
// A behaviour that opens the level screen on its first enable. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Opens the level screen on its first enable only.
class OpenScreenOnce final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(OpenScreenOnce, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kScreen = 2;
    void OnEnable();

    bool opened = false;
};
} // namespace Brenvik
