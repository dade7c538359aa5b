// The camera frame capture on the OpenGL ES device (Mesa, llvmpipe): a camera over a red quad on the left
// and a green one on the right, rendered by the player's frames with a listener, hands the listener the
// shared texture every frame, holding that picture (read back through Texture2D.ReadPixels,
// the blue background nowhere), and the camera's target is cleared after it. The capture sets the target
// in OnPreRender, after the frame grouped its cameras by target: the camera's stack must end in it.
// A camera without HDR draws straight into the texture, so the listener holds the frame just drawn, the
// first one included. An HDR camera draws into the stack's intermediate, which is copied into the
// texture after OnPostRender: its listener holds the frame before (the scene switched off shows a frame late).
#include "Game/Screens/CameraFrameCapture.h"
#include "Game/Tests/GLESSceneFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Transform.h"

#include <vector>

namespace GameTests
{
namespace CameraFrameCaptureGLESTests
{
using Brenvik::CameraFrameCapture;
Vector2f s_Screen; // the screen the camera sees

class CameraFrameCaptureGLESTest : public GLESDrawingFixture
{
protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 32;

    void SetUp() override
    {
        GLESDrawingFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (Ref<QuarnEngine::RenderTexture> shared = CameraFrameCapture::get_SharedTarget())
            QuarnEngine::Object::DestroyImmediate(shared);
        s_Screen = Vector2f(static_cast<float>(kWidth), static_cast<float>(kHeight));
        m_PreviousScreen = SetCameraScreenSizeSource([] { return s_Screen; });
        m_ScreenSet = true;
    }
    void TearDown() override
    {
        if (m_ScreenSet)
            SetCameraScreenSizeSource(m_PreviousScreen);
        if (Ref<QuarnEngine::RenderTexture> shared = CameraFrameCapture::get_SharedTarget())
            QuarnEngine::Object::DestroyImmediate(shared);
        GLESDrawingFixture::TearDown();
    }

    CameraScreenSizeSource m_PreviousScreen;
    bool m_ScreenSet = false;
};

TEST_F(CameraFrameCaptureGLESTest, TheListenerGetsTheCamerasFrameInTheSharedTexture)
{
    LoadBuiltin("Internal-Blit.shader");
    Material* material = Material::CreateMaterial("Unlit", &LoadBuiltin("Unlit-VertexColor.shader"));
    m_Drawing.made.push_back(material->GetInstanceID());
    material->SetColor(FastPropertyName::ToID("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // The camera sees 4 x 2 units around the origin: red on the left half, green on the right.
    Ref<QuarnEngine::GameObject> scene = Make("scene");
    MakeQuad(scene, *material, -2.0f, -1.0f, 0.0f, 1.0f, QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    MakeQuad(scene, *material, 0.0f, -1.0f, 2.0f, 1.0f, QuarnEngine::Color{0.0f, 1.0f, 0.0f, 1.0f});

    Ref<QuarnEngine::GameObject> cameraObject = Make("capture camera");
    cameraObject->SetActive(false);
    cameraObject->get_transform()->set_position(QuarnEngine::Vector3{0.0f, 0.0f, -10.0f});
    Ref<QuarnEngine::Camera> camera = cameraObject->AddComponent<QuarnEngine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(1.0f);
    camera->set_clearFlags(QuarnEngine::CameraClearFlags::SolidColor);
    camera->set_backgroundColor(QuarnEngine::Color{0.0f, 0.0f, 1.0f, 1.0f});
    Ref<CameraFrameCapture> capture = cameraObject->AddComponent<CameraFrameCapture>();
    cameraObject->SetActive(true);
    ASSERT_TRUE(CameraFrameCapture::get_SharedTarget());
    ASSERT_EQ(CameraFrameCapture::get_SharedTarget()->get_width(), kWidth);

    struct Case
    {
        const char* what;
        bool hdr;
        int32_t framesLate;
    };
    const Case cases[] = {{"without HDR", false, 0}, {"HDR, through the intermediate", true, 1}}; // in this order: the second starts on the first's picture
    ::Camera& nativeCamera = GetNativeOfScriptObject<::Camera>(camera.Get());
    std::vector<QuarnEngine::RenderTexture*> received;
    Ref<QuarnEngine::Texture2D> pixels =
        ScriptRuntime::New<QuarnEngine::Texture2D>(kWidth, kHeight, QuarnEngine::TextureFormat::RGB24, false);
    ::Texture2D& native = GetNativeOfScriptObject<::Texture2D>(pixels.Get());
    Keep(&native);
    capture->AddFrameListener(Brenvik::FrameListener::FromLambda(
        [&](Ref<QuarnEngine::RenderTexture> frame)
        {
            received.push_back(frame.Get());
            QuarnEngine::RenderTexture::set_active(frame);
            pixels->ReadPixels(QuarnEngine::Rect{0.0f, 0.0f, float(kWidth), float(kHeight)}, 0, 0);
            QuarnEngine::RenderTexture::set_active(Ref<QuarnEngine::RenderTexture>());
        }));
    ImageReference image;
    auto at = [&](int32_t x, int32_t y)
    {
        const uint8_t* p = image.data + y * image.rowPitch + x * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    auto expectPicture = [&](const std::vector<int>& left, const std::vector<int>& right, const char* when)
    {
        ASSERT_TRUE(native.GetImageReference(0, 0, image));
        for (int32_t y : {1, kHeight / 2, kHeight - 2})
        {
            EXPECT_EQ(at(4, y), left) << when << ", left, row " << y;
            EXPECT_EQ(at(kWidth / 2 - 2, y), left) << when << ", left of the middle, row " << y;
            EXPECT_EQ(at(kWidth / 2 + 1, y), right) << when << ", right of the middle, row " << y;
            EXPECT_EQ(at(kWidth - 4, y), right) << when << ", right, row " << y;
        }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        nativeCamera.SetAllowHDR(c.hdr);
        scene->SetActive(true);
        received.clear();
        // Each frame renders the camera and hands the listener the shared texture.
        RunFrame();
        if (c.framesLate == 0)
            expectPicture(red, green, "the first frame");
        else
            expectPicture(blue, blue, "the first frame: the texture still holds the case before's last frame");
        RunFrame();
        expectPicture(red, green, "the second frame");
        scene->SetActive(false);
        RunFrame();
        if (c.framesLate == 0)
            expectPicture(blue, blue, "the frame with the scene off");
        else
            expectPicture(red, green, "the frame with the scene off, before the copy");
        RunFrame();
        expectPicture(blue, blue, "the next frame with the scene off");
        const std::vector<QuarnEngine::RenderTexture*> shared(4, CameraFrameCapture::get_SharedTarget().Get());
        EXPECT_EQ(received, shared);
        EXPECT_FALSE(camera->get_targetTexture()) << "the camera draws to the screen again";
    }
}
} // namespace CameraFrameCaptureGLESTests
} // namespace GameTests
