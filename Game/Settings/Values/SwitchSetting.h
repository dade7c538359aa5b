#pragma once
// SwitchSetting: an on/off setting that the device may not offer; also the switch of a settings holder that the
// range binders read. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
// An on/off setting; also the switch of a settings holder that the range binders read.
class SwitchSetting final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SwitchSetting, Ostrevan::ExtendedBehaviour)

public:
    void Ctor() { Ostrevan::ExtendedBehaviour::Ctor(); }
    bool get_IsAvailable() { return available; }
    bool get_Enabled() { return enabled; }
    void set_Enabled(bool value) { enabled = value; }
    void Apply();

    SCRIPT_EVENT(Applied, System::Action<>)
    bool available = true;
    bool enabled = false;
};
} // namespace Brenvik
