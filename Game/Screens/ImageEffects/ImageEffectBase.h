#pragma once
// The base of the image effects behind the menus: it tests the device for what an effect needs, makes the
// effect's material from its shader, and picks the camera it works on from a table keyed by the UI state
// model's "Screen" value (the main camera when no row matches), so one component follows the camera of
// the screen shown. DrawBorder outlines a target with one-texel quads, every pass of a material. Main
// thread.
#include "Game/Screens/ImageEffects/EffectCameraChoice.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Shader.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class CameraFrameCapture;
class UiStateModel;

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
} // namespace Brenvik
