#pragma once
// What the building menus (the clear button) need to remove one of the objects the player placed; the level editor's
// factory implements it. Main thread.
#include "ScriptAPI/Core/Component.h"

#include <cstdint>

namespace Brenvik
{
class IObjectRemover
{
    SCRIPT_INTERFACE(IObjectRemover)

public:
    // Destroys the object's game object at once.
    virtual void RemoveObject(ScriptRuntime::Ref<QuarnEngine::Component> object) = 0;
};
} // namespace Brenvik
