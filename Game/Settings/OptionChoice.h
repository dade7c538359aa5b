#pragma once
// One choice of a player option: its label key, its value key (stored in the player preferences) and its number.
// Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) OptionChoice final : public System::Object
{
    SCRIPT_CLASS(OptionChoice, System::Object)

public:
    Ref<System::String> labelKey;
    Ref<System::String> valueKey;
    int32_t number = 0;
};
} // namespace Brenvik
