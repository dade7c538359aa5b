// The natives of the script class QuarnEngine.Collider2D. A null receiver or a destroyed collider
// raises NullReferenceException. Main thread.
#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"

namespace Collider2DBindings
{
void set_isTrigger(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<Collider2D>(self).SetIsTrigger(value);
}
} // namespace Collider2DBindings
