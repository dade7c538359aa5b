#pragma once
// The blurred still behind the menus: it blurs its camera's frame through the camera's CameraFrameCapture:
// a down-sampled copy blurred in horizontal and vertical pass pairs of one material, kept and shown again
// until an update is asked for; freezing clears the camera's culling mask so it draws nothing while the
// still shows. Main thread.
#include "Game/Screens/ImageEffects/ImageEffectBase.h"

#include <cstdint>

namespace Brenvik
{
// VerifyResources also fails without a material (no shader), so that frame copies its source.
class BlurEffect final : public ImageEffectBase
{
    SCRIPT_CLASS(BlurEffect, ImageEffectBase)

public:
    SCRIPT_HIDDEN static constexpr const char* kOffsetsProperty = "_BlurOffsets";
    SCRIPT_HIDDEN static constexpr const char* kNoKeptResultText = "Blur: the kept result is gone, blurring again";

    bool VerifyResources() override;
    void OnEnable();
    void OnDisable();
    void RenderBlur(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination);
    void RequestUpdate() { needsUpdate = true; }
    void SetFrozen(bool value);
    void ReleaseResult();

    // Editable ranges: downsample 0 to 4, blurSize 0 to 10, blurIterations 1 to 4.
    int32_t downsample = 1;
    float blurSize = 3.0f;
    int32_t blurIterations = 2;
    int32_t blurType = 0;
    Ref<QuarnEngine::Shader> blurShader;
    bool keepResult = true;
    Ref<QuarnEngine::Material> blurMaterial;
    bool needsUpdate = true;
    Ref<QuarnEngine::RenderTexture> cachedResult;
    bool frozen = false;
    int32_t savedCullingMask = -1;

private:
    void BlurPass(int32_t pass);
    Ref<System::Action<Ref<QuarnEngine::RenderTexture>>> frameHandler;
};
} // namespace Brenvik
