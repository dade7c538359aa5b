#pragma once
// IEditorEntryList: a component keeping editor objects (kind 98) below it as entries of its own; deleting
// such an object hands it to the list in its parents, which removes it its own way. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class IEditorEntryList
{
    SCRIPT_INTERFACE(IEditorEntryList)

public:
    // Removes the entry the object is; an object that is none of its entries stays.
    virtual void RemoveEntry(ScriptRuntime::Ref<QuarnEngine::GameObject> entry) = 0;
};
} // namespace Brenvik
