#pragma once
// QuarnEngine.Shader: the property names' identifiers, which materials take in place of
// names (any thread), and the lookup of a loaded shader by name.
#include "ScriptAPI/Core/Object.h"

#include <cstdint>

namespace QuarnEngine
{
class Shader : public Object
{
    SCRIPT_CLASS(Shader, Object)

public:
    // The same name always gives the same identifier for the life of the process; null gives -1.
    static int32_t PropertyToID(ScriptRuntime::Ref<System::String> name);
    // The loaded shader of that name, or null (main thread).
    static ScriptRuntime::Ref<Shader> Find(ScriptRuntime::Ref<System::String> name);
};
} // namespace QuarnEngine
