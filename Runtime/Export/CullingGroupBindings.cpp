// The natives of the script class QuarnEngine.CullingGroup: the finalizer's check that a group was
// disposed. The script group keeps its native group in its first field. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

namespace CullingGroupBindings
{
void FinalizerFailure(ScriptingObjectPtr self)
{
    CullingGroup* group = ScriptingObjectWithIntPtrField<CullingGroup>(self).GetPtr();
    if (group == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    LogWithMode(kModeError,
                "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                "likely result in a crash.",
                "Runtime/Export/Camera/CullingGroup.bindings", 70);
    CullingGroup::Destroy(group);
}
} // namespace CullingGroupBindings
