#pragma once
// AntiAliasingPreset: a named multisample level (0, 2, 4 or 8 samples, the values the engine's quality
// setting holds) that the anti-aliasing settings offer. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class SCRIPT_ATTR(Serializable) AntiAliasingPreset final : public System::Object
{
    SCRIPT_CLASS(AntiAliasingPreset, System::Object)

public:
    ScriptRuntime::Ref<System::String> name;
    int32_t antiAliasing = 0;
};
} // namespace Brenvik
