#pragma once
// A control the screen kit registered under a kind. Main thread.
#include "ScriptAPI/Core/Component.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// A control the kit registered under a kind.
class ScreenKitRegistration final : public System::Object
{
    SCRIPT_CLASS(ScreenKitRegistration, System::Object)

public:
    int32_t kind = 0;
    Ref<QuarnEngine::Component> element;
};
} // namespace Brenvik
