#pragma once
// A view that drives its renderer's shared material every frame: the float property from value, keyword
// "DETAIL_LOW" below 0.95, else "DETAIL_HIGH" (switched only when the side changes). A missing renderer or
// material raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class MaterialKeywordToggle final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MaterialKeywordToggle, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kPropertyName = "_DetailLevel";
    SCRIPT_HIDDEN static constexpr const char* kLowKeyword = "DETAIL_LOW";
    SCRIPT_HIDDEN static constexpr const char* kHighKeyword = "DETAIL_HIGH";
    // Compared as a float: 0.95 set in the scene is the float nearest 0.95, just below the double 0.95.
    SCRIPT_HIDDEN static constexpr float kThreshold = 0.95f;

    void Awake();
    void Update();
    void SetKeyword(bool on);

    Ref<QuarnEngine::Material> sharedMaterial;
    Ref<QuarnEngine::Renderer> targetRenderer;
    bool keywordOn = false;
    int32_t propertyId = 0;
    float value = 0.0f;
};
} // namespace Brenvik
