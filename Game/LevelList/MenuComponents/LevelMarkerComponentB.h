#pragma once
// A marker of level and menu objects that other code finds; nothing of its own. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelMarkerComponentB final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelMarkerComponentB, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
