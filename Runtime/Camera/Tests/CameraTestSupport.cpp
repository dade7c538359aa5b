/*
 * Starts the object model once per test binary and gives each camera test a fixed screen and
 * cameras that are cleaned up after it. The environment registers the test GUI element's class
 * during start-up. The fixture swaps in its own screen size source, which reads one shared size,
 * and its make methods record what they create for TearDown to destroy.
 */
#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include "Runtime/Camera/Tests/TestGUIElement.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

// Defined beside the environment that registers it, so every binary with the environment links.
QUARN_IMPLEMENT_OBJECT(TestGUIElement, 940133, "", TypeFlags::None)

void TestGUIElement::RenderGUIElement(const Rectf&, Camera&)
{
    RenderLog().push_back(GetGameObject().GetName());
}

std::vector<std::string>& TestGUIElement::RenderLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace CameraTestSupportCpp
{
// Shared by all tests in the process, so SetUp sets it back to 800 x 600 each time.
Vector2f s_Screen(800.0f, 600.0f);

Vector2f TestScreen()
{
    return s_Screen;
}

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        options.registerExtraClasses = [] { TestGUIElement::RegisterClass("Test"); };
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        GetMessageHandler().ResolveCallbacks();
    }
};

// The initializer registers the environment before main runs; gtest then owns and deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
// Null ends the list.
const char* const kCameraComponents[] = {"Transform", "Camera", nullptr};
} // namespace CameraTestSupportCpp

void SetTestScreenSize(float width, float height)
{
    CameraTestSupportCpp::s_Screen = Vector2f(width, height);
}

void CameraTest::SetUp()
{
    SetTestScreenSize(800.0f, 600.0f);
    // Kept so that TearDown can restore it.
    m_PreviousSource = SetCameraScreenSizeSource(&CameraTestSupportCpp::TestScreen);
}

void CameraTest::TearDown()
{
    // Takes the camera component with it, so these cameras must not be in m_Loose too.
    for (GameObject* gameObject : m_Made)
        DestroyObjectHighLevel(gameObject);
    m_Made.clear();
    for (Camera* camera : m_Loose)
        DestroySingleObject(camera);
    m_Loose.clear();
    SetCameraScreenSizeSource(m_PreviousSource);
}

Camera& CameraTest::MakeCamera(const char* name, const Vector3f& position, const Quaternionf& rotation)
{
    GameObject& gameObject = CreateActiveGameObjectWithComponents(name, CameraTestSupportCpp::kCameraComponents);
    m_Made.push_back(&gameObject);
    gameObject.QueryTransform()->SetPositionAndRotation(position, rotation);
    return *gameObject.QueryComponent<Camera>();
}

GameObject& CameraTest::GameObjectOf(Camera& camera)
{
    return camera.GetGameObject();
}

Camera& CameraTest::MakeLooseCamera()
{
    Camera* camera = Object::Produce<Camera>(0, kMemBaseObject, ObjectCreationMode::Default);
    // Sets the defaults; no game object is there to do it.
    camera->Reset();
    m_Loose.push_back(camera);
    return *camera;
}
