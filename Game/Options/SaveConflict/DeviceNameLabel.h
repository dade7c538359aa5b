#pragma once
// The save conflict dialog's label of this device's name. Main thread.
#include "Game/Menus/Texts/TextDisplay.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class DeviceNameLabel final : public TextDisplay
{
    SCRIPT_CLASS(DeviceNameLabel, TextDisplay)

public:
    Ref<System::String> GetText() override;
};
} // namespace Brenvik
