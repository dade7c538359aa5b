/*
 * Records the messages cameras send during a frame and runs a test's action on them. The three
 * callbacks end in Record, which appends "<name>:<message>" to the shared list and then looks for
 * an action under the same pair. List and actions are static, so they outlast a test and SetUp
 * empties both, while the callbacks are registered once per process. SetUp also makes the
 * recording device current, and TearDown hands the earlier device back after the camera fixture
 * has finished.
 */
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <map>
#include <utility>

namespace CameraRenderTestSupportCpp
{
// Keyed by camera name rather than by object, so two cameras named "A" share an action, and one
// can be set before its camera exists.
std::map<std::pair<std::string, std::string>, std::function<void(Camera&)>> s_Actions;

void Record(Object* object, const char* message)
{
    // The cast holds because the callbacks are registered for the Camera type.
    Camera& camera = *static_cast<Camera*>(object);
    const std::string name = camera.GetName();
    CameraRenderTest::Recorded().push_back(name + ":" + message);
    auto found = s_Actions.find({name, message});
    if (found != s_Actions.end())
    {
        // A copy: the action may replace itself.
        std::function<void(Camera&)> action = found->second;
        action(camera);
    }
}

void PreCull(Object* object, int32_t, MessageData*)
{
    Record(object, "OnPreCull");
}
void PreRender(Object* object, int32_t, MessageData*)
{
    Record(object, "OnPreRender");
}
void PostRender(Object* object, int32_t, MessageData*)
{
    Record(object, "OnPostRender");
}

void RegisterHandlers()
{
    // SetUp comes here for each test; a second registration could record each message twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(Camera::GetTypeStatic(), kOnPreCull, &PreCull, nullptr);
    handler.RegisterMessageCallback(Camera::GetTypeStatic(), kOnPreRender, &PreRender, nullptr);
    handler.RegisterMessageCallback(Camera::GetTypeStatic(), kOnPostRender, &PostRender, nullptr);
    handler.ResolveCallbacks();
}
} // namespace CameraRenderTestSupportCpp

std::vector<std::string>& CameraRenderTest::Recorded()
{
    static std::vector<std::string> recorded;
    return recorded;
}

void CameraRenderTest::SetUp()
{
    CameraTest::SetUp();
    CameraRenderTestSupportCpp::RegisterHandlers();
    Recorded().clear();
    CameraRenderTestSupportCpp::s_Actions.clear();
    m_Previous = GetUncheckedGfxDevice();
    SetGfxDevice(&m_Device);
    // LDR without MSAA: every stack renders straight into its camera's target or the back buffer.
    SetTierHDRSource([] { return false; });
    SetQualityAntiAliasingSource([] { return 1; });
}

void CameraRenderTest::TearDown()
{
    CameraRenderTestSupportCpp::s_Actions.clear();
    // The renderers go before the scene's queued changes are applied, so a removal they queue does
    // not wait until the next test.
    m_Renderers.clear();
    GetRendererScene().ApplyPendingAddRemove();
    CameraTest::TearDown();
    SetTierHDRSource(nullptr);
    SetQualityAntiAliasingSource(nullptr);
    // m_Device is a member and dies with the fixture, so it must not stay the current device.
    SetGfxDevice(m_Previous);
}

TestRenderer& CameraRenderTest::MakeRenderer(const char* name, const Vector3f& centre, uint32_t layer)
{
    // Each renderer has its own allocation, so the returned reference stays valid when the vector
    // grows.
    m_Renderers.push_back(std::make_unique<TestRenderer>());
    TestRenderer& renderer = *m_Renderers.back();
    renderer.SetWorldBounds(AABB(centre, Vector3f(1, 1, 1)));
    renderer.SetLayer(layer);
    renderer.m_WantsWillRenderObject = true;
    // The lambdas run later, during a render, when the caller's character pointer may be gone, so
    // they keep a copy of the name.
    const std::string label = name;
    renderer.m_OnBecameVisible = [label] { Recorded().push_back(label + ":OnBecameVisible"); };
    renderer.m_OnWillRenderObject = [label] { Recorded().push_back(label + ":OnWillRenderObject"); };
    renderer.AddToScene();
    return renderer;
}

void CameraRenderTest::OnMessage(const std::string& camera, const std::string& message,
                                 std::function<void(Camera&)> action)
{
    CameraRenderTestSupportCpp::s_Actions[{camera, message}] = std::move(action);
}

void CameraRenderTest::RenderFrame()
{
    RenderManager* manager = GetRenderManagerPtr();
    manager->RenderOffscreenCameras();
    manager->RenderCameras(0);
    GetRendererScene().NotifyInvisible();
}
