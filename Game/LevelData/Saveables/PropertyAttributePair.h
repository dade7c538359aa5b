#pragma once
// One saved property: its getter (which carries the marker), its setter and its declared type. Main thread.
#include "Game/LevelData/Saveables/SaveableMemberAttribute.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class PropertyAttributePair final : public System::Object
{
    SCRIPT_CLASS(PropertyAttributePair, System::Object)

public:
    Ref<System::Reflection::MethodInfo> getter;
    Ref<System::Reflection::MethodInfo> setter;
    Ref<System::Type> propertyType;
    Ref<SaveableMemberAttribute> attribute;
};
} // namespace Brenvik
