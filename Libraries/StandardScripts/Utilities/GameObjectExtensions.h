#pragma once
// Game-object functions of the library: the names of its hidden system objects.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class GameObjectExtensions : public System::Object
{
    SCRIPT_CLASS(GameObjectExtensions, System::Object)

public:
    // The library's object-name prefix followed by the text.
    static ScriptRuntime::Ref<System::String> SystemObjectName(ScriptRuntime::Ref<System::String> name);
};
} // namespace Ostrevan
