#include "ScriptAPI/Core/Texture2DArray.h"

#include "ScriptAPI/Core/TextureCreation.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace Texture2DArrayCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_Texture2DArray__Internal_CreateImpl>
    s_Create("QuarnEngine.Texture2DArray::Internal_CreateImpl(QuarnEngine.Texture2DArray,System.Int32,System.Int32,"
             "System.Int32,System.Int32,QuarnEngine.Experimental.Rendering.GraphicsFormat,QuarnEngine.Experimental."
             "Rendering.TextureCreationFlags)");
constinit InternalCall<Types::QuarnEngine_Texture2DArray__get_isReadable>
    s_IsReadable("QuarnEngine.Texture2DArray::get_isReadable()");
constinit InternalCall<Types::QuarnEngine_Texture2DArray__get_allSlices>
    s_AllSlices("QuarnEngine.Texture2DArray::get_allSlices()");
} // namespace Texture2DArrayCpp

void Texture2DArray::Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                          Experimental::Rendering::TextureCreationFlags flags)
{
    Texture::Ctor();
    if (!Texture2DArrayCpp::s_Create.Get()(this, width, height, depth, MipCountOf(flags), static_cast<int32_t>(format),
                                           static_cast<int32_t>(flags)))
        ThrowTextureCreationFailed();
}

bool Texture2DArray::get_isReadable()
{
    return Texture2DArrayCpp::s_IsReadable.Get()(this);
}

int32_t Texture2DArray::get_allSlices()
{
    return Texture2DArrayCpp::s_AllSlices.Get()();
}
} // namespace QuarnEngine
