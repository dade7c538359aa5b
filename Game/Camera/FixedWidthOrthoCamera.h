#pragma once
// FixedWidthOrthoCamera: keeps a fixed world width across the screen of an orthographic camera (menus,
// overlays) whatever the screen's aspect, by setting the orthographic size on wake and every frame.
// Main thread only.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class FixedWidthOrthoCamera final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FixedWidthOrthoCamera, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void Update() { ApplySize(); }
    // Orthographic size = half the width over the camera's aspect.
    void ApplySize();

    float visibleWidth = 3.0f;
    Ref<QuarnEngine::Camera> orthoCamera;
};
} // namespace Brenvik
