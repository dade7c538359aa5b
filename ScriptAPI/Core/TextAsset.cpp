#include "ScriptAPI/Core/TextAsset.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
ScriptRuntime::Ref<System::String> TextAsset::get_text()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_TextAsset__get_text> s_Call(
        "QuarnEngine.TextAsset::get_text()");
    return ScriptRuntime::Ref<System::String>(s_Call(this));
}

ScriptRuntime::Ref<System::Array<uint8_t>> TextAsset::get_bytes()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_TextAsset__get_bytes> s_Call(
        "QuarnEngine.TextAsset::get_bytes()");
    return ScriptRuntime::Ref<System::Array<uint8_t>>::FromObject(reinterpret_cast<System::Object*>(s_Call(this)));
}

ScriptRuntime::Ref<System::String> TextAsset::ToString()
{
    return get_text();
}
} // namespace QuarnEngine
