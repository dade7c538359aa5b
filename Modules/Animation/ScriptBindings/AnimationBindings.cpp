// The natives of the script classes QuarnEngine.Animation (its states by index, after building them)
// and QuarnEngine.AnimationState (its speed). A destroyed component or state raises
// NullReferenceException; an index outside the states raises "Animation State out of bounds!". Main
// thread.
#include "Modules/Animation/Legacy/Animation.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace AnimationBindings
{
int32_t GetStateCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(GetNativeOfScriptObject<Animation>(self).GetStateCount());
}

ScriptingObjectPtr GetStateAtIndex(ScriptingObjectPtr self, int32_t index)
{
    Animation& animation = GetNativeOfScriptObject<Animation>(self);
    if (index < 0 || static_cast<size_t>(index) >= animation.GetStateCount())
        ScriptingRaiseSystemException("Exception", "Animation State out of bounds!");
    return animation.GetStateAtIndex(static_cast<size_t>(index))->GetOrCreateScriptObject();
}
} // namespace AnimationBindings

namespace AnimationStateBindings
{
void set_speed(ScriptingObjectPtr self, float value)
{
    GetNativeOfScriptObject<AnimationState>(self).SetSpeed(value);
}
} // namespace AnimationStateBindings
