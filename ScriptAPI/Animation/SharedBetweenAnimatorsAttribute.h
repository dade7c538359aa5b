#pragma once
// QuarnEngine.SharedBetweenAnimatorsAttribute: on a state-machine behaviour class, every animator
// playing the controller calls the controller's own behaviour object instead of its own copy of it.
// Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class SharedBetweenAnimatorsAttribute final : public System::Attribute
{
    SCRIPT_CLASS(SharedBetweenAnimatorsAttribute, System::Attribute)
};
} // namespace QuarnEngine
