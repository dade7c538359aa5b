/*
 * Forwards immediate-mode drawing, matrix and clear calls to the engine's natives, each through a
 * static InternalCall. The vector and two-coordinate forms reduce to the three-float ones, so each
 * kind of data reaches its native by one path. A vertex's colour and texture coordinate must be
 * set before the vertex itself, between Begin and End.
 */
#include "ScriptAPI/Core/GL.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace GLCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

// The text names the native with its parameter types, so it has to agree with the signature type
// beside it. constinit makes the compiler reject any initializer that would have to run at
// start-up.
constinit InternalCall<Types::QuarnEngine_GL__GLClear_Injected> s_Clear(
    "QuarnEngine.GL::GLClear_Injected(System.Boolean,System.Boolean,QuarnEngine.Color&,System.Single)");
constinit InternalCall<Types::QuarnEngine_GL__Begin> s_Begin("QuarnEngine.GL::Begin(System.Int32)");
constinit InternalCall<Types::QuarnEngine_GL__End> s_End("QuarnEngine.GL::End()");
constinit InternalCall<Types::QuarnEngine_GL__Vertex3> s_Vertex3(
    "QuarnEngine.GL::Vertex3(System.Single,System.Single,System.Single)");
constinit InternalCall<Types::QuarnEngine_GL__TexCoord3> s_TexCoord3(
    "QuarnEngine.GL::TexCoord3(System.Single,System.Single,System.Single)");
constinit InternalCall<Types::QuarnEngine_GL__ImmediateColor> s_ImmediateColor(
    "QuarnEngine.GL::ImmediateColor(System.Single,System.Single,System.Single,System.Single)");
constinit InternalCall<Types::QuarnEngine_GL__PushMatrix> s_PushMatrix("QuarnEngine.GL::PushMatrix()");
constinit InternalCall<Types::QuarnEngine_GL__PopMatrix> s_PopMatrix("QuarnEngine.GL::PopMatrix()");
constinit InternalCall<Types::QuarnEngine_GL__LoadOrtho> s_LoadOrtho("QuarnEngine.GL::LoadOrtho()");
} // namespace GLCpp

void GL::Begin(int32_t mode)
{
    GLCpp::s_Begin.Get()(mode);
}

void GL::End()
{
    GLCpp::s_End.Get()();
}

void GL::Vertex3(float x, float y, float z)
{
    GLCpp::s_Vertex3.Get()(x, y, z);
}

void GL::Vertex(Vector3 v)
{
    Vertex3(v.x, v.y, v.z);
}

void GL::TexCoord3(float x, float y, float z)
{
    GLCpp::s_TexCoord3.Get()(x, y, z);
}

void GL::TexCoord2(float x, float y)
{
    // There is no separate two-coordinate native here; the third coordinate is sent as 0.
    TexCoord3(x, y, 0.0f);
}

void GL::TexCoord(Vector3 v)
{
    TexCoord3(v.x, v.y, v.z);
}

void GL::Color(QuarnEngine::Color c)
{
    GLCpp::s_ImmediateColor.Get()(c.r, c.g, c.b, c.a);
}

void GL::PushMatrix()
{
    GLCpp::s_PushMatrix.Get()();
}

void GL::PopMatrix()
{
    GLCpp::s_PopMatrix.Get()();
}

void GL::LoadOrtho()
{
    GLCpp::s_LoadOrtho.Get()();
}

void GL::Clear(bool clearDepth, bool clearColor, QuarnEngine::Color backgroundColor)
{
    // The short form clears depth to 1.
    Clear(clearDepth, clearColor, backgroundColor, 1.0f);
}

void GL::Clear(bool clearDepth, bool clearColor, QuarnEngine::Color backgroundColor, float depth)
{
    // The native takes the colour by address, so the cast relies on both colour types having the
    // same layout. The address is that of a by-value parameter and ends with this call.
    GLCpp::s_Clear.Get()(clearDepth, clearColor, reinterpret_cast<const ColorRGBAf*>(&backgroundColor), depth);
}
} // namespace QuarnEngine
