#include "Game/Input/IControllerCursor.h"

#include "Libraries/StandardScripts/Behaviours/ComponentRegistry.h"

namespace Brenvik::ControllerCursorLookup
{
ScriptRuntime::Ref<IControllerCursor> Find()
{
    // The cursor is a scene singleton: the registry holds it once it woke, and the scene's resolvers offer
    // it before that.
    return ScriptRuntime::Cast<IControllerCursor>(Ostrevan::ComponentRegistry::FindFrom(
        nullptr, ScriptRuntime::TypeOf<IControllerCursor>(), nullptr, nullptr));
}
} // namespace Brenvik::ControllerCursorLookup
