#pragma once
// One window of a state's loop and the range a RandomFloatWindows draws inside it. Main thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

namespace Brenvik
{
// One window of the state's loop (normalized time 0 to 1) and the range drawn inside it.
class SCRIPT_ATTR(Serializable) RandomFloatWindow final : public System::Object
{
    SCRIPT_CLASS(RandomFloatWindow, System::Object)

public:
    float start = 0.0f;
    float end = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
};
} // namespace Brenvik
