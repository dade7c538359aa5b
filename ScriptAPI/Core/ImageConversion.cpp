/*
 * Encodes a texture to PNG bytes and loads image bytes into a texture, both through engine natives
 * that work on script arrays.
 */
#include "ScriptAPI/Core/ImageConversion.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace ImageConversionCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_ImageConversion__EncodeToPNG> s_EncodeToPNG(
    "QuarnEngine.ImageConversion::EncodeToPNG(QuarnEngine.Texture2D)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_ImageConversion__LoadImage> s_LoadImage(
    "QuarnEngine.ImageConversion::LoadImage(QuarnEngine.Texture2D,System.Byte[],System.Boolean)");
} // namespace ImageConversionCpp

ScriptRuntime::Ref<System::Array<uint8_t>> ImageConversion::EncodeToPNG(ScriptRuntime::Ref<Texture2D> texture)
{
    // Raised before the native runs. The exception reports the parameter as "tex", which differs
    // from the C++ name, so renaming one does not change the other.
    if (texture.IsNull())
        ScriptRuntime::ThrowArgumentNull("tex");
    return ScriptRuntime::Ref<System::Array<uint8_t>>::FromObject(
        reinterpret_cast<System::Object*>(ImageConversionCpp::s_EncodeToPNG.Get()(texture.Get())));
}

bool ImageConversion::LoadImage(ScriptRuntime::Ref<Texture2D> texture, ScriptRuntime::Ref<System::Array<uint8_t>> data)
{
    // False means the texture is not marked non-readable.
    return LoadImage(texture, data, false);
}

bool ImageConversion::LoadImage(ScriptRuntime::Ref<Texture2D> texture, ScriptRuntime::Ref<System::Array<uint8_t>> data,
                                bool markNonReadable)
{
    // The byte array is passed as the script object itself, not as a pointer to its first element,
    // and the native's bool is returned unchanged.
    return ImageConversionCpp::s_LoadImage.Get()(texture.Get(), reinterpret_cast<ScriptingArrayPtr>(data.GetObject()),
                                                 markNonReadable);
}
} // namespace QuarnEngine
