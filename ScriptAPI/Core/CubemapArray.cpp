/*
 * Makes a script cubemap array through one engine native and reads its readable state through
 * another. Construction goes from the base constructor to the native, which gets the edge width,
 * the number of cubemaps, a mip count worked out from the flags, and the format and flags as plain
 * integers.
 */
#include "ScriptAPI/Core/CubemapArray.h"

#include "ScriptAPI/Core/TextureCreation.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace CubemapArrayCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_CubemapArray__Internal_CreateImpl> s_Create(
    "QuarnEngine.CubemapArray::Internal_CreateImpl(QuarnEngine.CubemapArray,System.Int32,System.Int32,System.Int32,"
    "QuarnEngine.Experimental.Rendering.GraphicsFormat,QuarnEngine.Experimental.Rendering.TextureCreationFlags)");
constinit InternalCall<Types::QuarnEngine_CubemapArray__get_isReadable>
    s_IsReadable("QuarnEngine.CubemapArray::get_isReadable()");
} // namespace CubemapArrayCpp

void CubemapArray::Ctor(int32_t width, int32_t cubemapCount, Experimental::Rendering::GraphicsFormat format,
                        Experimental::Rendering::TextureCreationFlags flags)
{
    Texture::Ctor();
    // A false result is the native's failure signal and is turned into an exception.
    if (!CubemapArrayCpp::s_Create.Get()(this, width, cubemapCount, MipCountOf(flags), static_cast<int32_t>(format),
                                         static_cast<int32_t>(flags)))
        ThrowTextureCreationFailed();
}

bool CubemapArray::get_isReadable()
{
    return CubemapArrayCpp::s_IsReadable.Get()(this);
}
} // namespace QuarnEngine
