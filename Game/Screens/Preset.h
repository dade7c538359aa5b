#pragma once
// Preset: one entry of the preset selector, the name stored in the settings and the localisation key of
// its drop-down entry. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class SCRIPT_ATTR(Serializable) Preset final : public System::Object
{
    SCRIPT_CLASS(Preset, System::Object)

public:
    ScriptRuntime::Ref<System::String> name;
    ScriptRuntime::Ref<System::String> displayKey;
};
} // namespace Brenvik
