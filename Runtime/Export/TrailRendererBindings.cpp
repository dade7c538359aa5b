// The natives of the script class QuarnEngine.TrailRenderer: dropping every point. A null receiver or a
// destroyed renderer raises NullReferenceException. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Renderers/TrailRenderer/TrailRenderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"

namespace TrailRendererBindings
{
void Clear(ScriptingObjectPtr self)
{
    GetNativeOfScriptObject<TrailRenderer>(self).Clear();
}
} // namespace TrailRendererBindings
