#pragma once
// A clone copy member whose copy then calls the public static hook method of the type it names with (source,
// target), to fix up references. Main thread only.
#include "Game/Portals/CloneCopyAttribute.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PropertyAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CloneHookAttribute final : public CloneCopyAttribute
{
    SCRIPT_CLASS(CloneHookAttribute, CloneCopyAttribute)

public:
    // The hook's method name, the same on every type.
    SCRIPT_HIDDEN static constexpr const char* kHookMethod = "PerformOnClone";

    // Binds hook to the public static method of that name on type; without one, hook stays null.
    void Ctor(Ref<System::Type> type, Ref<System::String> methodName);
};
} // namespace Brenvik
