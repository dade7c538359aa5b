/*
 * Asks the engine for a sprite's bounds, which come back through an output pointer.
 */
#include "ScriptAPI/Sprite.h"

#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace SpriteCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Sprite__get_bounds_Injected>
    s_GetBounds("QuarnEngine.Sprite::get_bounds_Injected(QuarnEngine.Bounds&)");
} // namespace SpriteCpp

Bounds Sprite::get_bounds()
{
    Bounds bounds;
    // The engine writes through this pointer, so Bounds and AABB must have the same memory layout.
    SpriteCpp::s_GetBounds.Get()(this, reinterpret_cast<AABB*>(&bounds));
    return bounds;
}
} // namespace QuarnEngine
