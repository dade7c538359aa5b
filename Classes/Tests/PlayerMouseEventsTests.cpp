// Mouse messages in the player, end to end in a child process: the player runs the sample menu on a copy
// of the sample data (built with the build settings' "usesOnMouseEvents" on, or as the sample has it,
// off) under "-touchscript", and once the menu is up the test adds a scene object with a square 2D
// collider 10 units in front of the menu's camera and a behaviour handing its mouse messages to the test.
// A tap on it, mirrored onto the mouse, gives it the pressed message in the frame the touch began (as
// the frame's touches show it) and the clicked and released messages in the next, where it ended; with
// the setting off it receives nothing.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Classes/Tests/PlayerTestModules.h"
#include "Classes/Tests/PlayerTestScripts.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/Collider2D.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace PlayerMouseEventsTests
{
using namespace PlayerStartupTests;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

// The object's centre, as a point of the menu's overlay canvas (one unit a pixel, the origin at the
// screen's centre), and its depth in front of the camera.
constexpr float kObjectX = 300.0f;
constexpr float kObjectY = 200.0f;
constexpr float kObjectDepth = 10.0f;
// The frame the object is added in (the menu is up from its fifth frame), the tap's first frame (it
// ends in the next) and the frame the test ends in.
constexpr int kAddFrame = 8;
constexpr int kTapFrame = 20;
constexpr int kLastFrame = 30;

int g_Frame = 0;
bool g_MouseEventsOn = false;
// The messages in the order received, each with the frame's count of rendered frames and the phase of
// the frame's one touch.
struct Message
{
    int frame;
    std::string text;
};
std::vector<Message> g_Received;

void Received(const char* message)
{
    const char* phase = "no touch";
    if (QuarnEngine::Input::get_touchCount() == 1)
        phase = QuarnEngine::Input::GetTouch(0).get_phase() == QuarnEngine::TouchPhase::Began   ? "began"
                : QuarnEngine::Input::GetTouch(0).get_phase() == QuarnEngine::TouchPhase::Ended ? "ended"
                                                                                    : "other";
    g_Received.push_back({g_Frame, std::string(message) + " (" + phase + ")"});
}

void AddTheObject()
{
    GameObject* cameraObject = FindGameObjectNamed("Main Camera");
    if (cameraObject == nullptr)
        FinishRun(3, "the menu has no camera \"Main Camera\"");
    Ref<QuarnEngine::Camera> camera = ScriptRuntime::As<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(cameraObject))
                                          ->GetComponent<QuarnEngine::Camera>();
    const Vector3 centre = camera->ScreenToWorldPoint(
        Vector3{kHeadlessWidth / 2.0f + kObjectX, kHeadlessHeight / 2.0f + kObjectY, kObjectDepth});
    Ref<QuarnEngine::GameObject> object =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Mouse Target"));
    object->get_transform()->set_position(centre);
    Ref<QuarnEngine::PolygonCollider2D> collider = object->AddComponent<QuarnEngine::PolygonCollider2D>();
    Ref<System::Array<Vector2>> square = System::Array<Vector2>::New(4);
    (*square)[0] = Vector2{-0.5f, -0.5f};
    (*square)[1] = Vector2{0.5f, -0.5f};
    (*square)[2] = Vector2{0.5f, 0.5f};
    (*square)[3] = Vector2{-0.5f, 0.5f};
    collider->set_points(square);
    PlayerTestScripts::MouseMessageReceiver::s_Received = &Received;
    object->AddComponent<PlayerTestScripts::MouseMessageReceiver>();
}

void Check()
{
    // Frames counted from the first message's.
    std::vector<std::string> received;
    std::string text;
    for (const Message& each : g_Received)
    {
        received.push_back(std::to_string(each.frame - g_Received.front().frame) + " " + each.text);
        text += received.back() + "; ";
    }
    fprintf(stderr, "received: %s\n", text.c_str());
    const std::vector<std::string> expected =
        g_MouseEventsOn ? std::vector<std::string>{"0 Pressed (began)", "1 Clicked (ended)", "1 Released (ended)"}
                        : std::vector<std::string>{};
    if (received != expected)
        FinishRun(4, "the tap's mouse messages did not reach the object as they should");
    FinishRun(0);
}

void AfterRendering()
{
    ++g_Frame;
    if (g_Frame == kAddFrame)
        AddTheObject();
    else if (g_Frame == kLastFrame)
        Check();
}

void StartTheMenu()
{
    CallAfterEachRendering(&AfterRendering);
    LoadFirstScene();
}

void RunTheMenu(bool mouseEventsOn)
{
    g_MouseEventsOn = mouseEventsOn;
    NameRun(mouseEventsOn ? "player mouse messages" : "player without mouse messages");
    const std::string script = MakeRunFolder(mouseEventsOn ? "-mouse-events" : "") + "/tap.touches";
    std::ofstream(script) << "# on the object\n"
                          << CanvasTouchLine(kTapFrame, 1, TouchPhase::Began, kObjectX, kObjectY)
                          << CanvasTouchLine(kTapFrame + 1, 1, TouchPhase::Ended, kObjectX, kObjectY);
    RunPlayerUntilTheTestEnds({.options = {"-frames", "100", "-touchscript", script},
                               .loadFirstScene = &StartTheMenu,
                               .initNoGraphics = &PlayerTestModules::InitPlayerNoGraphics});
}

TEST(PlayerMouseEvents, ATapOnAnObjectWithAColliderReachesItsHandlerWhenTheBuildSendsMouseMessages)
{
    EXPECT_EXIT(RunTheMenu(true), testing::ExitedWithCode(0), "");
}

TEST(PlayerMouseEvents, WithTheBuildSettingOffTheObjectReceivesNothing)
{
    EXPECT_EXIT(RunTheMenu(false), testing::ExitedWithCode(0), "");
}
} // namespace PlayerMouseEventsTests
