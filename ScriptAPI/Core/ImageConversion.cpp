#include "ScriptAPI/Core/ImageConversion.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace ImageConversionCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_ImageConversion__EncodeToPNG> s_EncodeToPNG(
    "QuarnEngine.ImageConversion::EncodeToPNG(QuarnEngine.Texture2D)");
} // namespace ImageConversionCpp

ScriptRuntime::Ref<System::Array<uint8_t>> ImageConversion::EncodeToPNG(ScriptRuntime::Ref<Texture2D> texture)
{
    if (texture.IsNull())
        ScriptRuntime::ThrowArgumentNull("tex");
    return ScriptRuntime::Ref<System::Array<uint8_t>>::FromObject(
        reinterpret_cast<System::Object*>(ImageConversionCpp::s_EncodeToPNG.Get()(texture.Get())));
}
} // namespace QuarnEngine
