#pragma once
// The marker of a saved component class: its marked members are saved with the level (derived classes count as marked).
// Any thread (read only).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
// On classes (AttributeTargets.Class = 4), inherited.
class SCRIPT_ATTR(AttributeUsage(4, false, true)) SaveableComponentAttribute final : public System::Attribute
{
    SCRIPT_CLASS(SaveableComponentAttribute, System::Attribute)
};
} // namespace Brenvik
