/*
 * Passes Clear straight to the engine's native with the wrapper as its argument; no trail state is
 * kept on this side.
 */
#include "ScriptAPI/Core/TrailRenderer.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace TrailRendererCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_TrailRenderer__Clear>
    s_Clear("QuarnEngine.TrailRenderer::Clear()");
} // namespace TrailRendererCpp

void TrailRenderer::Clear()
{
    TrailRendererCpp::s_Clear.Get()(this);
}
} // namespace QuarnEngine
