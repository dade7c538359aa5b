#pragma once
// What the building menus need to find the object a placed object is linked with (a portal's partner); the level
// editor's portal pairs implement it. Main thread.
#include "ScriptAPI/Core/Component.h"

#include <cstdint>

namespace Brenvik
{
class IPlacedObjectLookup
{
    SCRIPT_INTERFACE(IPlacedObjectLookup)

public:
    // The object linked with this one (a portal's partner), or null.
    virtual ScriptRuntime::Ref<QuarnEngine::Component>
    FindPartnerObject(ScriptRuntime::Ref<QuarnEngine::Component> object) = 0;
};
} // namespace Brenvik
