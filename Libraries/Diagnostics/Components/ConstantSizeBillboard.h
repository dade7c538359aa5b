#pragma once
// ConstantSizeBillboard: on a world-space UI element (a label or marker in the scene). Each frame it
// turns the element to face the main camera and scales it with its depth before the camera, so it keeps
// one size on screen (mirrored behind the camera); at start every UI graphic below it gets one shared
// copy of the UI's default material drawn without the depth test. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

namespace OstrevanDiagnostics
{
class ConstantSizeBillboard final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ConstantSizeBillboard, QuarnEngine::MonoBehaviour)

public:
    // The UI passes' depth comparison; 8 is "always", so the element draws over the scene.
    SCRIPT_HIDDEN static constexpr const char* kDepthTestProperty = "quarn_GUIZTestMode";
    SCRIPT_HIDDEN static constexpr float kAlwaysDepthTest = 8.0f;

    ScriptRuntime::Ref<QuarnEngine::Material> get_OverlayMaterial();
    void Awake();
    void Start();
    void LateUpdate();
    void ApplyMaterial();
    void FaceCamera(ScriptRuntime::Ref<QuarnEngine::Camera> camera);

    float scale = 1.0f;
    ScriptRuntime::Ref<QuarnEngine::Transform> cachedTransform;
    ScriptRuntime::Ref<QuarnEngine::Material> overlayMaterial;
};
} // namespace OstrevanDiagnostics
