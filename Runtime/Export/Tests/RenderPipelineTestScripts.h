#pragma once
// Script classes the render-pipeline tests name in the graphics settings: an asset whose pipeline
// counts its calls and the cameras handed to it, and renders another camera from inside itself once when
// asked; the asset supplies a default material and a default 2D material (and no other default-material
// getter). The module "RenderPipelineTests.dll" is generated from this header
// (Tests/Generated/RenderPipelineTestScripts.cpp).
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Rendering/RenderPipeline.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace RenderPipelineTestScripts
{
class CountingPipeline : public QuarnEngine::Rendering::RenderPipeline
{
    SCRIPT_CLASS(CountingPipeline, QuarnEngine::Rendering::RenderPipeline)

public:
    void Render(QuarnEngine::Rendering::ScriptableRenderContext context,
                ScriptRuntime::Ref<System::Array<QuarnEngine::Camera>> cameras) override
    {
        ++s_Renders;
        s_LastContext = context.m_Ptr;
        s_LastCameraCount = cameras == nullptr ? -1 : cameras->Length();
        if (s_RenderFromInside && s_Inner != nullptr)
        {
            s_RenderFromInside = false;
            s_Inner->Render();
        }
    }

    static inline int32_t s_Renders = 0;
    static inline int32_t s_LastCameraCount = 0;
    static inline void* s_LastContext = nullptr;
    static inline bool s_RenderFromInside = false;
    // The camera rendered from inside when asked.
    static inline ScriptRuntime::Ref<QuarnEngine::Camera> s_Inner;
};

class CountingPipelineAsset : public QuarnEngine::Rendering::RenderPipelineAsset
{
    SCRIPT_CLASS(CountingPipelineAsset, QuarnEngine::Rendering::RenderPipelineAsset)

public:
    ScriptRuntime::Ref<QuarnEngine::Rendering::RenderPipeline> InternalCreatePipeline() override
    {
        ++s_Created;
        return ScriptRuntime::New<CountingPipeline>();
    }
    ScriptRuntime::Ref<QuarnEngine::Material> get_defaultMaterial() { return s_DefaultMaterial; }
    ScriptRuntime::Ref<QuarnEngine::Material> get_default2DMaterial() { return s_Default2DMaterial; }

    static inline int32_t s_Created = 0;
    static inline ScriptRuntime::Ref<QuarnEngine::Material> s_DefaultMaterial;
    static inline ScriptRuntime::Ref<QuarnEngine::Material> s_Default2DMaterial;
};

void RegisterRenderPipelineTestScripts();
} // namespace RenderPipelineTestScripts
