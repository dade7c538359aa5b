#pragma once
// CloneCopy: carries the run-time state of a vehicle's components over to its clone when the clone is activated for
// a portal passage, by reflection over the registered classes. Component classes that take part carry
// CloneCopyTargetAttribute; within them the fields and properties (their get_ methods) to carry over carry
// CloneCopyAttribute. A member marked with CloneHookAttribute is copied too and then calls the public static hook
// method of the type it names with (source, target), to fix up references. The copy is shallow: references as
// references, values by value. Main thread only.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PropertyAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CloneCopy final : public System::Object
{
    SCRIPT_CLASS(CloneCopy, System::Object)

public:
    // The marked components of source and its descendants (inactive ones too, in the engine's order)
    // onto those of target, by index. A missing source raises NullReferenceException; a missing target
    // does nothing. Two hierarchies with different numbers of marked components are no copies of each
    // other: that is logged once, naming both, and nothing is copied.
    static void CopyComponents(Ref<QuarnEngine::GameObject> source, Ref<QuarnEngine::GameObject> target);
    // The marked fields, then the marked properties, of source's class onto target; each marked member's
    // hook runs right after it is copied.
    static void CopyMembers(Ref<QuarnEngine::Component> source, Ref<QuarnEngine::Component> target);
};
} // namespace Brenvik
