// The natives of the script class QuarnEngine.Projector: its material. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"

namespace ProjectorBindings
{
ScriptingObjectPtr get_material(ScriptingObjectPtr self)
{
    Material* material = GetNativeOfScriptObject<Projector>(self).GetMaterial();
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}
} // namespace ProjectorBindings
