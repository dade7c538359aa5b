#pragma once
// One saved field and its marker. Main thread.
#include "Game/LevelData/Saveables/SaveableMemberAttribute.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class FieldAttributePair final : public System::Object
{
    SCRIPT_CLASS(FieldAttributePair, System::Object)

public:
    Ref<System::Reflection::FieldInfo> field;
    Ref<SaveableMemberAttribute> attribute;
};
} // namespace Brenvik
