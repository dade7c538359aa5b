#pragma once
// The clone copy's mark on the fields and properties (their get_ methods) to carry over to a vehicle's clone;
// on fields and on properties' get_ methods. Main thread only.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PropertyAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

using CloneHook = System::Action<Ref<System::Object>, Ref<System::Object>>; // (source, target)

class CloneCopyAttribute : public QuarnEngine::PropertyAttribute
{
    SCRIPT_CLASS(CloneCopyAttribute, QuarnEngine::PropertyAttribute)

public:
    Ref<CloneHook> hook;
};
} // namespace Brenvik
