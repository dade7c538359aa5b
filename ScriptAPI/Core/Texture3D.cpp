#include "ScriptAPI/Core/Texture3D.h"

#include "ScriptAPI/Core/TextureCreation.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace Texture3DCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_Texture3D__Internal_CreateImpl> s_Create(
    "QuarnEngine.Texture3D::Internal_CreateImpl(QuarnEngine.Texture3D,System.Int32,System.Int32,System.Int32,System."
    "Int32,QuarnEngine.Experimental.Rendering.GraphicsFormat,QuarnEngine.Experimental.Rendering.TextureCreationFlags)");
constinit InternalCall<Types::QuarnEngine_Texture3D__get_isReadable>
    s_IsReadable("QuarnEngine.Texture3D::get_isReadable()");
} // namespace Texture3DCpp

void Texture3D::Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                     Experimental::Rendering::TextureCreationFlags flags)
{
    Texture::Ctor();
    if (!Texture3DCpp::s_Create.Get()(this, width, height, depth, MipCountOf(flags), static_cast<int32_t>(format),
                                      static_cast<int32_t>(flags)))
        ThrowTextureCreationFailed();
}

bool Texture3D::get_isReadable()
{
    return Texture3DCpp::s_IsReadable.Get()(this);
}
} // namespace QuarnEngine
