// The natives of the script class QuarnEngine.Playables.PlayableDirector: the asset, the generic
// bindings and the wrap mode of the director component. A null receiver, or one whose component is
// gone, raises System.NullReferenceException; null or destroyed keys and values pass on as none.
// Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Director/PlayableDirector.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace PlayableDirectorBindingsCpp
{
Object* NativeOrNull(ScriptingObjectPtr object)
{
    return object != nullptr ? ScriptingObjectWithIntPtrField<Object>(object).GetPtr() : nullptr;
}

ScriptingObjectPtr WrapperOrNull(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}
} // namespace PlayableDirectorBindingsCpp

namespace PlayableDirectorBindings
{
using namespace PlayableDirectorBindingsCpp;

ScriptingObjectPtr Internal_GetPlayableAsset(ScriptingObjectPtr self)
{
    return WrapperOrNull(GetNativeOfScriptObject<PlayableDirector>(self).GetPlayableAsset());
}

void Internal_SetGenericBinding(ScriptingObjectPtr self, ScriptingObjectPtr key, ScriptingObjectPtr value)
{
    GetNativeOfScriptObject<PlayableDirector>(self).SetGenericBinding(NativeOrNull(key), NativeOrNull(value));
}

ScriptingObjectPtr GetGenericBinding(ScriptingObjectPtr self, ScriptingObjectPtr key)
{
    return WrapperOrNull(GetNativeOfScriptObject<PlayableDirector>(self).GetGenericBinding(NativeOrNull(key)));
}

int32_t GetWrapMode(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<PlayableDirector>(self).GetWrapMode();
}
} // namespace PlayableDirectorBindings
