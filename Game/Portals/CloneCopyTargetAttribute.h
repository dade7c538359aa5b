#pragma once
// The clone copy's mark on the component classes that take part in it (inherited by their subclasses). Main
// thread only.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PropertyAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(AttributeUsage(4, false, true)) CloneCopyTargetAttribute final : public System::Attribute
{
    SCRIPT_CLASS(CloneCopyTargetAttribute, System::Attribute)
};
} // namespace Brenvik
