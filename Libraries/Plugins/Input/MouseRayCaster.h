#pragma once
// MouseRayCaster: on a camera's object, casts a physics ray through the mouse pointer every frame and
// passes the two fire buttons' states to the object under the pointer, through the first component of
// the first collider hit that implements IMouseRayReceiver. Each button gives at most one call a frame:
// down in the frame it went down, held in the frames after, up in the frame it was let go. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>
#include <limits>

namespace OstrevanPlugins
{
class IMouseRayReceiver
{
    SCRIPT_INTERFACE(IMouseRayReceiver)

public:
    virtual void OnPrimaryButtonDown() = 0;
    virtual void OnPrimaryButton() = 0;
    virtual void OnPrimaryButtonUp() = 0;
    virtual void OnSecondaryButtonDown() = 0;
    virtual void OnSecondaryButton() = 0;
    virtual void OnSecondaryButtonUp() = 0;
    // Every frame the pointer is over the receiver, after the buttons' calls.
    virtual void OnMouseRayOver() = 0;
};

class MouseRayCaster final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MouseRayCaster, QuarnEngine::MonoBehaviour)

public:
    int32_t layerMask = -1;
    float maxDistance = std::numeric_limits<float>::infinity();

    SCRIPT_HIDDEN static constexpr const char* kPrimaryButton = "Fire1";
    SCRIPT_HIDDEN static constexpr const char* kSecondaryButton = "Fire2";

    void Awake();
    void Update();

private:
    ScriptRuntime::Ref<QuarnEngine::Camera> m_Camera;
};
} // namespace OstrevanPlugins
