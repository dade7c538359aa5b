#pragma once
// QuarnEngine.Material: the script face of an engine material: float properties by name (turned into
// an identifier on each call with Shader.PropertyToID) and by identifier. A property never set reads
// 0. A destroyed material raises NullReferenceException. Main thread.
#include "ScriptAPI/Object.h"

#include <cstdint>

namespace QuarnEngine
{
class Material : public Object
{
    SCRIPT_CLASS(Material, Object)

public:
    float GetFloat(ScriptRuntime::Ref<System::String> name);
    float GetFloat(int32_t nameID);
    void SetFloat(ScriptRuntime::Ref<System::String> name, float value);
    void SetFloat(int32_t nameID, float value);
};
} // namespace QuarnEngine
