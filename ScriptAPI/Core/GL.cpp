#include "ScriptAPI/Core/GL.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace GLCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_GL__GLClear_Injected> s_Clear(
    "QuarnEngine.GL::GLClear_Injected(System.Boolean,System.Boolean,QuarnEngine.Color&,System.Single)");
} // namespace GLCpp

void GL::Clear(bool clearDepth, bool clearColor, Color backgroundColor)
{
    Clear(clearDepth, clearColor, backgroundColor, 1.0f);
}

void GL::Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
{
    GLCpp::s_Clear.Get()(clearDepth, clearColor, reinterpret_cast<const ColorRGBAf*>(&backgroundColor), depth);
}
} // namespace QuarnEngine
