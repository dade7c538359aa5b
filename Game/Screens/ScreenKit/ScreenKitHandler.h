#pragma once
// A handler of a screen kit element set: it accepts one control and counts its activations. Main thread.
#include "ScriptAPI/Core/Component.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// It accepts its target only.
class ScreenKitHandler final : public System::Object
{
    SCRIPT_CLASS(ScreenKitHandler, System::Object)

public:
    bool Accepts(Ref<QuarnEngine::Component> element) { return element && element.Get() == target.Get(); }
    void Activate() { ++activations; }

    Ref<QuarnEngine::Component> target;
    int32_t activations = 0;
};
} // namespace Brenvik
