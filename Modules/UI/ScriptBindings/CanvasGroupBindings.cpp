// The natives of the script class QuarnEngine.CanvasGroup: each forwards to the engine canvas group
// behind the script object (a null or destroyed one raises NullReferenceException); the group clamps the
// alpha and tells its hierarchy of the changes that matter. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/UI/CanvasGroup.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"

namespace CanvasGroupBindings
{
namespace
{
::CanvasGroup& Self(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<::CanvasGroup>(self);
}
} // namespace

float get_alpha(ScriptingObjectPtr self)
{
    return Self(self).GetAlpha();
}

void set_alpha(ScriptingObjectPtr self, float value)
{
    Self(self).SetAlpha(value);
}

bool get_interactable(ScriptingObjectPtr self)
{
    return Self(self).GetInteractable();
}

void set_interactable(ScriptingObjectPtr self, bool value)
{
    Self(self).SetInteractable(value);
}

bool get_blocksRaycasts(ScriptingObjectPtr self)
{
    return Self(self).GetBlocksRaycasts();
}

void set_blocksRaycasts(ScriptingObjectPtr self, bool value)
{
    Self(self).SetBlocksRaycasts(value);
}

bool get_ignoreParentGroups(ScriptingObjectPtr self)
{
    return Self(self).GetIgnoreParentGroups();
}
} // namespace CanvasGroupBindings
