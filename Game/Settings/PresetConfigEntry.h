#pragma once
// One entry of a preset's set-up: whether it is included and visible; scene data, it runs no code. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) PresetConfigEntry final : public System::Object
{
    SCRIPT_CLASS(PresetConfigEntry, System::Object)

public:
    bool included = true;
    bool visible = true;
};
} // namespace Brenvik
