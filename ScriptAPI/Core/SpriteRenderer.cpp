#include "ScriptAPI/Core/SpriteRenderer.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Sprite.h"

namespace QuarnEngine
{
namespace SpriteRendererCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_SpriteRenderer__get_sprite> s_GetSprite(
    "QuarnEngine.SpriteRenderer::get_sprite()");
} // namespace SpriteRendererCpp

ScriptRuntime::Ref<Sprite> SpriteRenderer::get_sprite()
{
    return ScriptRuntime::Ref<Sprite>::FromObject(SpriteRendererCpp::s_GetSprite.Get()(this));
}
} // namespace QuarnEngine
