/*
 * Blurs a camera's frame in place and can keep the result to show again. OnEnable chooses the
 * camera and registers a listener with its capture component, which hands each frame to RenderBlur
 * as both source and destination. RenderBlur shrinks the frame into cachedResult, runs pairs of
 * blur passes over it and copies it back. needsUpdate decides whether a kept result is reused or
 * computed anew. cachedResult is a pooled temporary, so whatever replaces or drops it must release
 * it first.
 */
#include "Game/Screens/ImageEffects/BlurEffect.h"

#include "Game/Screens/CameraFrameCapture.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/GraphicsFormat.h"

namespace Brenvik
{
bool BlurEffect::VerifyResources()
{
    // CheckSupport has to come first: it sets isSupported to true and would wipe out a failure
    // recorded by EnsureMaterial.
    CheckSupport(false);
    blurMaterial = EnsureMaterial(blurShader, blurMaterial);
    if (!isSupported)
        ReportDisabled();
    // Without a shader the material is none: the effect is disabled, and this frame only copies.
    return isSupported && blurMaterial;
}

void BlurEffect::OnEnable()
{
    SelectCamera();
    needsUpdate = true;
    if (!renderHook)
        return;
    // Created once and kept, so OnDisable can remove the same delegate that was added here.
    if (!frameHandler)
        frameHandler = System::Action<Ref<QuarnEngine::RenderTexture>>::FromLambda(
            [this](Ref<QuarnEngine::RenderTexture> frame) {
                if (frame)
                    RenderBlur(frame, frame);
            });
    renderHook->AddFrameListener(frameHandler);
}

void BlurEffect::OnDisable()
{
    if (renderHook && frameHandler)
        renderHook->RemoveFrameListener(frameHandler);
    if (blurMaterial)
        QuarnEngine::Object::DestroyImmediate(blurMaterial);
    ReleaseResult();
}

void BlurEffect::ReleaseResult()
{
    if (cachedResult)
        QuarnEngine::RenderTexture::ReleaseTemporary(cachedResult);
    cachedResult = Ref<QuarnEngine::RenderTexture>();
}

// Needs a cachedResult. A texture should not be read and written in one draw, so the pass goes
// into a second temporary of equal size, which then takes the first one's place.
void BlurEffect::BlurPass(int32_t pass)
{
    Ref<QuarnEngine::RenderTexture> next = QuarnEngine::RenderTexture::GetTemporary(
        cachedResult->get_width(), cachedResult->get_height(), 0, cachedResult->get_graphicsFormat());
    next->set_filterMode(QuarnEngine::FilterMode::Bilinear);
    Blit(cachedResult, next, blurMaterial, pass);
    QuarnEngine::RenderTexture::ReleaseTemporary(cachedResult);
    cachedResult = next;
}

void BlurEffect::RenderBlur(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination)
{
    if (!VerifyResources())
    {
        Blit(source, destination, Ref<QuarnEngine::Material>(), -1);
        return;
    }
    if (keepResult && !needsUpdate)
    {
        if (cachedResult)
        {
            Blit(cachedResult, destination, Ref<QuarnEngine::Material>(), -1);
            return;
        }
        QuarnEngine::Debug::LogError(System::String::FromUtf8(kNoKeptResultText), get_gameObject());
    }
    // Offsets shrink with the image: at downsample 1 the factor is 0.5, blurSize 3 becomes 1.5,
    // and a 1920 by 1080 frame is blurred at 960 by 540.
    const float factor = 1.0f / static_cast<float>(1 << downsample);
    const Ref<System::String> offsets = System::String::FromUtf8(kOffsetsProperty);
    blurMaterial->SetVector(offsets, QuarnEngine::Vector4{blurSize * factor, -blurSize * factor, 0.0f, 0.0f});
    source->set_filterMode(QuarnEngine::FilterMode::Bilinear);
    const int32_t width = source->get_width() >> downsample;
    const int32_t height = source->get_height() >> downsample;
    ReleaseResult();
    cachedResult = QuarnEngine::RenderTexture::GetTemporary(width, height, 0, source->get_graphicsFormat());
    cachedResult->set_filterMode(QuarnEngine::FilterMode::Bilinear);
    Blit(source, cachedResult, blurMaterial, 0);
    // Pass 0 is the shrinking copy; type 0 uses passes 1 and 2, other types 3 and 4.
    const int32_t passOffset = blurType == 0 ? 0 : 2;
    for (int32_t i = 0; i < blurIterations; ++i)
    {
        // The spread widens by 1 each round: 1.5, then 2.5 with the defaults.
        const float spread = blurSize * factor + static_cast<float>(i);
        blurMaterial->SetVector(offsets, QuarnEngine::Vector4{spread, -spread, 0.0f, 0.0f});
        BlurPass(1 + passOffset);
        BlurPass(2 + passOffset);
    }
    Blit(cachedResult, destination, Ref<QuarnEngine::Material>(), -1);
    // Remembered before the flag is cleared, because the result is kept only when an update was
    // due and keepResult is on. With keepResult off, each frame is blurred anew and its temporary
    // released.
    const bool computedForUpdate = needsUpdate;
    needsUpdate = false;
    if (computedForUpdate && keepResult)
        return;
    ReleaseResult();
}

void BlurEffect::SetFrozen(bool value)
{
    // Ignoring a repeated value protects savedCullingMask: freezing twice would save the mask of
    // 0, and thawing would then leave the camera drawing nothing.
    if (!targetCamera || value == frozen)
        return;
    frozen = value;
    if (value)
    {
        savedCullingMask = targetCamera->get_cullingMask();
        targetCamera->set_cullingMask(0);
    }
    else
        targetCamera->set_cullingMask(savedCullingMask);
}
} // namespace Brenvik
