#pragma once
// InputKeys: key lists and named axes turned into the numbers a free-moving camera reads each frame. A
// missing list counts as empty. Keys are tested in list order up to the first hit. No state. Main thread.
#include "ScriptAPI/Core/Input.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

class InputKeys : public System::Object
{
    SCRIPT_CLASS(InputKeys, System::Object)

public:
    static bool AnyKeyHeld(Ref<System::Array<QuarnEngine::KeyCode>> keys);
    static bool AnyKeyDown(Ref<System::Array<QuarnEngine::KeyCode>> keys);
    // 1 when only a positive key is held, -1 when only a negative one, else 0; both lists are tested.
    static int32_t KeyAxis(Ref<System::Array<QuarnEngine::KeyCode>> positive,
                           Ref<System::Array<QuarnEngine::KeyCode>> negative);
    static int32_t KeyAxisDown(Ref<System::Array<QuarnEngine::KeyCode>> positive,
                               Ref<System::Array<QuarnEngine::KeyCode>> negative);
    // The raw axis, or 0 where the engine refuses the name with an argument exception; any other
    // exception reaches the caller.
    static float GetAxisRawSafe(Ref<System::String> axisName);
    // The stick value mapped from [deadZone, upper] onto [outMin, outMax] with its sign: 0 below the dead
    // zone, sign x outMax above upper.
    static float ApplyDeadZone(float value, float deadZone, float upper, float outMin, float outMax);
};
} // namespace OstrevanPlugins
