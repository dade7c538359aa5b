#pragma once
// QuarnEngine.Animations.NotKeyableAttribute: on a script field, animation clips never bind it nor anything
// nested inside it. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Animations
{
class NotKeyableAttribute final : public System::Attribute
{
    SCRIPT_CLASS(NotKeyableAttribute, System::Attribute)
};
} // namespace QuarnEngine::Animations
