/*
 * Creates a script cubemap and answers whether it is readable, both by calling engine natives
 * bound by their full signature strings. The constructor runs the base constructor, derives the
 * mip count from the creation flags and asks the native to build the texture; a refusal becomes an
 * exception.
 */
#include "ScriptAPI/Core/Cubemap.h"

#include "ScriptAPI/Core/TextureCreation.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace CubemapCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_Cubemap__Internal_CreateImpl> s_Create(
    "QuarnEngine.Cubemap::Internal_CreateImpl(QuarnEngine.Cubemap,System.Int32,System.Int32,QuarnEngine.Experimental."
    "Rendering.GraphicsFormat,QuarnEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)");
constinit InternalCall<Types::QuarnEngine_Cubemap__get_isReadable>
    s_IsReadable("QuarnEngine.Cubemap::get_isReadable()");
} // namespace CubemapCpp

void Cubemap::Ctor(int32_t width, Experimental::Rendering::GraphicsFormat format,
                   Experimental::Rendering::TextureCreationFlags flags)
{
    Texture::Ctor();
    // The native reports failure by returning false, so the result must be tested.
    if (!CubemapCpp::s_Create.Get()(this, width, MipCountOf(flags), static_cast<int32_t>(format),
                                    static_cast<int32_t>(flags), nullptr))
        ThrowTextureCreationFailed();
}

bool Cubemap::get_isReadable()
{
    return CubemapCpp::s_IsReadable.Get()(this);
}
} // namespace QuarnEngine
