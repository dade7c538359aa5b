#pragma once
// The camera render tests' fixture: the recording device as the graphics device, the camera
// messages ("OnPreCull", "OnPreRender", "OnPostRender") and the test renderers' visibility messages
// recorded as "<name>:<message>" in order, and an action a test runs on a camera's message.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/Graphics/Tests/SurfaceTestDevice.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CameraRenderTest : public CameraTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A unit box at the centre on the layer; the default camera at the origin looks along +Z.
    TestRenderer& MakeRenderer(const char* name, const Vector3f& centre, uint32_t layer = 0);
    // The messages of a camera named `camera`: the action runs after the message is recorded.
    void OnMessage(const std::string& camera, const std::string& message, std::function<void(Camera&)> action);
    // RenderOffscreenCameras, then RenderCameras(0), then the renderer scene's end of frame.
    void RenderFrame();

    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    SurfaceDevice m_Device;
    GfxDevice* m_Previous = nullptr;

public:
    static std::vector<std::string>& Recorded();
};

// The shared pass context the engine's graphics start-up makes, for the test's length.
class ScopedPassContext
{
public:
    ScopedPassContext()
    {
        if (GetShaderPassContext() == nullptr)
        {
            CreateShaderPassContext();
            m_Made = true;
        }
    }
    ~ScopedPassContext()
    {
        if (m_Made)
            DestroyShaderPassContext();
    }
    ScopedPassContext(const ScopedPassContext&) = delete;
    ScopedPassContext& operator=(const ScopedPassContext&) = delete;

private:
    bool m_Made = false;
};
