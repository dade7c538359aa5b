// The camera frame capture through its render messages: without listeners the camera's target is never
// touched (a foreign target neither); with one the shared texture is the target for the render, cleared
// after it and handed to the listener; a listener added between the two messages receives null; and two
// captures share one texture of the first camera's size, kept when the screen grows.
#include "Game/Screens/CameraFrameCapture.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace GameTests
{
namespace CameraFrameCaptureTests
{
using Brenvik::CameraFrameCapture;
using QuarnEngine::RenderTexture;
Vector2f s_Screen; // the screen the cameras see

class CameraFrameCaptureTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // The texture outlives scenes; dropping it lets this test's first capture make it again.
        if (Ref<RenderTexture> shared = CameraFrameCapture::get_SharedTarget())
            QuarnEngine::Object::DestroyImmediate(shared);
        m_Received.clear();
        s_Screen = Vector2f(640.0f, 480.0f);
        m_PreviousScreen = SetCameraScreenSizeSource([] { return s_Screen; });
    }
    void TearDown() override
    {
        SetCameraScreenSizeSource(m_PreviousScreen);
        SimulationSceneFixture::TearDown();
    }
    Ref<CameraFrameCapture> MakeCapture(const char* name, QuarnEngine::Rect rect = {0.0f, 0.0f, 1.0f, 1.0f})
    {
        Ref<QuarnEngine::GameObject> go = Make(name);
        go->SetActive(false);
        go->AddComponent<QuarnEngine::Camera>()->set_rect(rect);
        Ref<CameraFrameCapture> capture = go->AddComponent<CameraFrameCapture>();
        go->SetActive(true);
        return capture;
    }
    Ref<Brenvik::FrameListener> Listener()
    {
        return Brenvik::FrameListener::FromLambda([this](Ref<RenderTexture> texture) { m_Received.push_back(texture.Get()); });
    }

    std::vector<RenderTexture*> m_Received;
    CameraScreenSizeSource m_PreviousScreen;
};

TEST_F(CameraFrameCaptureTest, WithoutListenersTheTargetIsLeftAlone)
{
    Ref<CameraFrameCapture> capture = MakeCapture("camera");
    Ref<QuarnEngine::Camera> camera = capture->capturedCamera;
    capture->OnPreRender();
    EXPECT_FALSE(camera->get_targetTexture());
    capture->OnPostRender();
    EXPECT_FALSE(camera->get_targetTexture());

    Ref<RenderTexture> foreign = ScriptRuntime::New<RenderTexture>(8, 8, 0);
    camera->set_targetTexture(foreign);
    capture->OnPreRender();
    capture->OnPostRender();
    EXPECT_EQ(camera->get_targetTexture().Get(), foreign.Get());
    QuarnEngine::Object::DestroyImmediate(foreign);
}

TEST_F(CameraFrameCaptureTest, ListenersGetTheFrameTargetAndTheCameraGoesBackToTheScreen)
{
    Ref<CameraFrameCapture> capture = MakeCapture("camera");
    Ref<QuarnEngine::Camera> camera = capture->capturedCamera;
    Ref<Brenvik::FrameListener> listener = Listener();

    // Added between the two messages of a frame: the camera had no target, so the listener gets none.
    capture->OnPreRender();
    capture->AddFrameListener(listener);
    capture->OnPostRender();
    ASSERT_EQ(m_Received.size(), 1u);
    EXPECT_EQ(m_Received[0], nullptr);

    capture->OnPreRender();
    EXPECT_EQ(camera->get_targetTexture().Get(), CameraFrameCapture::get_SharedTarget().Get());
    capture->OnPostRender();
    EXPECT_FALSE(camera->get_targetTexture());
    ASSERT_EQ(m_Received.size(), 2u);
    EXPECT_EQ(m_Received[1], CameraFrameCapture::get_SharedTarget().Get());

    // A foreign target stays for the render, goes to the listeners, and is cleared after it.
    Ref<RenderTexture> foreign = ScriptRuntime::New<RenderTexture>(8, 8, 0);
    camera->set_targetTexture(foreign);
    capture->OnPreRender();
    EXPECT_EQ(camera->get_targetTexture().Get(), foreign.Get());
    capture->OnPostRender();
    EXPECT_FALSE(camera->get_targetTexture());
    EXPECT_EQ(m_Received.back(), foreign.Get());
    QuarnEngine::Object::DestroyImmediate(foreign);

    capture->RemoveFrameListener(listener);
    capture->OnPreRender();
    capture->OnPostRender();
    EXPECT_EQ(m_Received.size(), 3u);
    EXPECT_FALSE(camera->get_targetTexture());
}

TEST_F(CameraFrameCaptureTest, TwoCapturesShareOneTextureOfTheFirstCamerasFirstSize)
{
    Ref<CameraFrameCapture> first = MakeCapture("first");
    Ref<RenderTexture> shared = CameraFrameCapture::get_SharedTarget();
    ASSERT_TRUE(shared);
    const int32_t width = first->capturedCamera->get_pixelWidth();
    const int32_t height = first->capturedCamera->get_pixelHeight();
    ASSERT_EQ(width, 640);
    EXPECT_EQ(shared->get_width(), width);
    EXPECT_EQ(shared->get_height(), height);
    EXPECT_EQ(shared->get_depth(), CameraFrameCapture::kDepthBits);

    s_Screen = Vector2f(1024.0f, 768.0f);
    Ref<CameraFrameCapture> second = MakeCapture("second", {0.0f, 0.0f, 0.5f, 0.5f});
    EXPECT_EQ(first->capturedCamera->get_pixelWidth(), 1024);
    EXPECT_EQ(second->capturedCamera->get_pixelWidth(), 512);
    EXPECT_EQ(CameraFrameCapture::get_SharedTarget().Get(), shared.Get());
    EXPECT_EQ(shared->get_width(), width);
    second->AddFrameListener(Listener());
    second->OnPreRender();
    EXPECT_EQ(second->capturedCamera->get_targetTexture().Get(), shared.Get());
    second->OnPostRender();
}
} // namespace CameraFrameCaptureTests
} // namespace GameTests
