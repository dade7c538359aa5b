/*
 * Forwards every script-side setter of the line renderer to an engine native held in a table of
 * bindings, one per method. Nothing is cached or checked here, so ranges and destroyed objects are
 * dealt with behind the native call. Structs cross by address, plain integers by value.
 */
#include "ScriptAPI/Core/LineRenderer.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace LineRendererCpp
{
// constinit makes these bindings constant-initialised, so they are ready before any dynamic
// initialiser runs. The text must spell the native's full script signature.
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_LineRenderer__set_positionCount>
    s_SetPositionCount("QuarnEngine.LineRenderer::set_positionCount(System.Int32)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_LineRenderer__SetPosition_Injected>
    s_SetPosition("QuarnEngine.LineRenderer::SetPosition_Injected(System.Int32,QuarnEngine.Vector3&)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_LineRenderer__SetPositions>
    s_SetPositions("QuarnEngine.LineRenderer::SetPositions(QuarnEngine.Vector3[])");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_LineRenderer__set_startColor_Injected>
    s_SetStartColor("QuarnEngine.LineRenderer::set_startColor_Injected(QuarnEngine.Color&)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_LineRenderer__set_endColor_Injected>
    s_SetEndColor("QuarnEngine.LineRenderer::set_endColor_Injected(QuarnEngine.Color&)");
} // namespace LineRendererCpp

void LineRenderer::set_positionCount(int32_t value)
{
    LineRendererCpp::s_SetPositionCount.Get()(this, value);
}

void LineRenderer::SetPosition(int32_t index, Vector3 position)
{
    // The cast relies on Vector3 and Vector3f sharing one layout. The address is that of the
    // by-value parameter and ends with this call.
    LineRendererCpp::s_SetPosition.Get()(this, index, reinterpret_cast<const Vector3f*>(&position));
}

void LineRenderer::SetPositions(ScriptRuntime::Ref<System::Array<Vector3>> positions)
{
    // The null test must come first, because Object() is reached through the reference.
    LineRendererCpp::s_SetPositions.Get()(this, positions.IsNull() ? nullptr : positions->Object());
}

void LineRenderer::set_startColor(Color value)
{
    LineRendererCpp::s_SetStartColor.Get()(this, reinterpret_cast<const ColorRGBAf*>(&value));
}

void LineRenderer::set_endColor(Color value)
{
    LineRendererCpp::s_SetEndColor.Get()(this, reinterpret_cast<const ColorRGBAf*>(&value));
}
} // namespace QuarnEngine
