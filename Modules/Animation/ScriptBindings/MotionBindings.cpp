// The natives of the script class QuarnEngine.Motion: whether the motion loops (a null receiver or a
// destroyed motion raises NullReferenceException). Main thread.
#include "Modules/Animation/Assets/Motion.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace MotionBindings
{
bool get_isLooping(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Motion>(self).IsLooping();
}
} // namespace MotionBindings
