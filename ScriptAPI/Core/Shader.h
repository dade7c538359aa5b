#pragma once
// QuarnEngine.Shader: the property names' identifiers, which materials take in place of
// names (any thread), the lookup of a loaded shader by name, and the global values and keywords every
// pass sees (main thread).
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Vector4.h"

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
    // Whether the device runs the shader's programs.
    bool get_isSupported();
    static void SetGlobalFloat(int32_t nameID, float value);
    static void SetGlobalFloat(ScriptRuntime::Ref<System::String> name, float value);
    // A built-in vector's identifier sets the device's own value.
    static void SetGlobalVector(int32_t nameID, Vector4 value);
    static void SetGlobalVector(ScriptRuntime::Ref<System::String> name, Vector4 value);
    // Enabling twice is enabling once; a null name does nothing.
    static void EnableKeyword(ScriptRuntime::Ref<System::String> keyword);
    static void DisableKeyword(ScriptRuntime::Ref<System::String> keyword);
};
} // namespace QuarnEngine
