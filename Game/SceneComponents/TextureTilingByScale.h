#pragma once
// Its renderer's main texture repeated tilingPerUnit times per unit of a transform's local scale
// (computed at start, set every frame). Main thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class TextureTilingByScale final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TextureTilingByScale, QuarnEngine::MonoBehaviour)

public:
    void Start();
    void Update();

    QuarnEngine::Vector2 tilingPerUnit{1.0f, 1.0f};
    Ref<QuarnEngine::Transform> scaleSource;
    Ref<QuarnEngine::Material> material;
    QuarnEngine::Vector2 textureScale;
};
} // namespace Brenvik
