/*
 * Builds names with a fixed prefix: "Pool" becomes "[Ostrevan] Pool".
 */
#include "Libraries/StandardScripts/Utilities/GameObjectExtensions.h"

namespace Ostrevan
{
ScriptRuntime::Ref<System::String> GameObjectExtensions::SystemObjectName(ScriptRuntime::Ref<System::String> name)
{
    return System::String::Concat(System::String::New(u"[Ostrevan] ").Get(), name.Get());
}
} // namespace Ostrevan
