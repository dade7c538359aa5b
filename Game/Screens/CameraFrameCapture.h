#pragma once
// CameraFrameCapture: while a listener is registered, its camera draws into one render texture shared by
// every capture of the program (made once, at the first capture's camera size, never resized), which
// after the camera rendered goes to the listeners and then to the screen, so the picture still shows.
// A target texture another component set is left in place before rendering; after rendering the
// listeners get whatever the camera held (null when nothing was set) and the target is cleared. Without
// listeners the camera is never touched. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/RenderTexture.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
using FrameListener = System::Action<Ref<QuarnEngine::RenderTexture>>;

class CameraFrameCapture final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CameraFrameCapture, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kDepthBits = 16;

    void AddFrameListener(Ref<FrameListener> listener) { add_FrameRendered(listener); }
    void RemoveFrameListener(Ref<FrameListener> listener) { remove_FrameRendered(listener); }
    void Awake();
    void OnPreRender();
    void OnPostRender();

    static Ref<QuarnEngine::RenderTexture> get_SharedTarget() { return sharedTarget; }

    SCRIPT_EVENT(FrameRendered, FrameListener)
    Ref<QuarnEngine::Camera> capturedCamera;

private:
    static inline Ref<QuarnEngine::RenderTexture> sharedTarget;
};
} // namespace Brenvik
