#pragma once
// A rule of the UI state animator driver: a condition and the parameter it sets. Main thread.
#include "Game/Screens/StateParameters/UiStateCondition.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) UiStateParameterRule final : public System::Object
{
    SCRIPT_CLASS(UiStateParameterRule, System::Object)

public:
    Ref<UiStateCondition> condition;
    Ref<System::String> parameterName;
    int32_t value = 0;
};
} // namespace Brenvik
