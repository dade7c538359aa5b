#pragma once
// ComponentMarkerAttribute: marks the game's component classes for the editor tooling; it carries nothing
// and the running game never reads it. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class ComponentMarkerAttribute final : public System::Attribute
{
    SCRIPT_CLASS(ComponentMarkerAttribute, System::Attribute)
};
} // namespace Brenvik
