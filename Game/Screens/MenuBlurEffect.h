#pragma once
// The blurred still behind the menus. ImageEffectBase tests the device for what an effect needs, makes
// the effect's material from its shader, and picks the camera it works on from a table keyed by the UI
// state model's "Screen" value (the main camera when no row matches), so one component follows the
// camera of the screen shown. BlurEffect blurs that camera's frame through its CameraFrameCapture: a
// down-sampled copy blurred in horizontal and vertical pass pairs of one material, kept and shown again
// until an update is asked for; freezing clears the camera's culling mask so it draws nothing while the
// still shows. DrawBorder outlines a target with one-texel quads, every pass of a material. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Shader.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class CameraFrameCapture;
class UiStateModel;

class SCRIPT_ATTR(Serializable) EffectCameraChoice final : public System::Object
{
    SCRIPT_CLASS(EffectCameraChoice, System::Object)

public:
    Ref<System::String> stateValue;
    Ref<System::String> cameraTag;
    Ref<QuarnEngine::Camera> camera;
};

// Told of every blit an effect makes (source, destination, material pass; -1 for a plain copy), after
// it: the frame debugging tools list an effect's passes from it.
using EffectBlitObserver = void (*)(QuarnEngine::RenderTexture* source, QuarnEngine::RenderTexture* destination,
                                    int32_t pass);

class ImageEffectBase : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ImageEffectBase, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static inline EffectBlitObserver blitObserver = nullptr;
    SCRIPT_HIDDEN static constexpr const char* kStateKey = "Screen";
    SCRIPT_HIDDEN static constexpr const char* kDefaultTag = "MainCamera";
    SCRIPT_HIDDEN static constexpr const char* kDefaultStates[] = {"Menu", "Options", "Paused"};
    SCRIPT_HIDDEN static constexpr const char* kNoCameraText = "Image effect: no camera tagged ";
    SCRIPT_HIDDEN static constexpr const char* kNoShaderText = "Image effect: no shader on ";
    SCRIPT_HIDDEN static constexpr const char* kUnsupportedShaderText[] = {"Image effect: the shader ",
                                                                           " is not supported on this device (",
                                                                           ")"};
    SCRIPT_HIDDEN static constexpr const char* kDisabledText = "Image effect disabled, not supported here: ";
    SCRIPT_HIDDEN static constexpr const char* kLegacyShaderText[] = {"Image effect: the shader ",
                                                                      " is a legacy shader, checked for ", ""};
    SCRIPT_HIDDEN static constexpr int32_t kDepthTextureBit = 1;

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    virtual bool VerifyResources() = 0;
    void Start();
    void SelectCamera();
    Ref<QuarnEngine::Material> EnsureMaterial(Ref<QuarnEngine::Shader> shader, Ref<QuarnEngine::Material> material);
    Ref<QuarnEngine::Material> CreateMaterialFor(Ref<QuarnEngine::Shader> shader, Ref<QuarnEngine::Material> material);
    bool CheckSupport(bool needDepth);
    bool CheckSupportWithHdr(bool needDepth, bool needHdr);
    bool SupportsComputeLevel() { return supportDX11; }
    void MarkUnsupported();
    void ReportDisabled();
    bool CheckLegacyShader(Ref<QuarnEngine::Shader> shader);
    static void DrawBorder(Ref<QuarnEngine::RenderTexture> destination, Ref<QuarnEngine::Material> material);
    // Graphics.Blit, told to the observer: a plain copy without material.
    static void Blit(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination,
                     Ref<QuarnEngine::Material> material, int32_t pass);

    bool supportHDRTextures = true;
    bool supportDX11 = false;
    bool isSupported = true;
    bool started = false;
    Ref<System::Collections::Generic::List<EffectCameraChoice>> cameraChoices;
    Ref<QuarnEngine::Camera> targetCamera;
    Ref<CameraFrameCapture> renderHook;
    Ref<System::String> cameraTag;
    Ref<UiStateModel> stateModel;

private:
    Ref<QuarnEngine::Camera> FindTaggedCamera(Ref<System::String> tag);
    Ref<QuarnEngine::Material> MakeMaterial(Ref<QuarnEngine::Shader> shader, Ref<QuarnEngine::Material> material,
                                            bool strict);
};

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
