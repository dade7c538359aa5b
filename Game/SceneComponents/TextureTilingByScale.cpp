/*
 * Start fetches the material and computes the tiling once: a scale of (4, 2) with 0.5 and 1 per
 * unit gives (2, 2). Update only reapplies that result, so later scale changes are not picked up.
 */
#include "Game/SceneComponents/TextureTilingByScale.h"

#include "ScriptAPI/Core/Renderer.h"

namespace Brenvik
{
namespace TextureTilingByScaleCpp
{
constexpr const char* kMainTexture = "_MainTex";
}

void TextureTilingByScale::Start()
{
    material = GetComponent<QuarnEngine::Renderer>()->get_material();
    const QuarnEngine::Vector3 scale = scaleSource->get_localScale();
    textureScale = QuarnEngine::Vector2{scale.x * tilingPerUnit.x, scale.y * tilingPerUnit.y};
}

void TextureTilingByScale::Update()
{
    if (material)
        material->SetTextureScale(SCRIPT_STR(TextureTilingByScaleCpp::kMainTexture), textureScale);
}
} // namespace Brenvik
