// The demonstration behaviours in real GUI passes and stepped updates: the prefab panel's two columns,
// the effect panel's smoothed frame time, its custom percentage shown and applied as its whole part and
// its four mode buttons, the link button's address, the spinner turning about its own y axis, and the
// click ray logger's two lines for a click whose rays hit a box, none for a box beyond their length.
#include "Libraries/Diagnostics/DebugGui/Tests/GuiTestScreen.h"
#include "Libraries/Diagnostics/DebugGui/Tests/PaddedSkin.h"
#include "Libraries/Plugins/Components/ClickRayLogger.h"
#include "Libraries/Plugins/Components/EffectDemoPanel.h"
#include "Libraries/Plugins/Components/LinkButton.h"
#include "Libraries/Plugins/Components/PrefabSpawnPanel.h"
#include "Libraries/Plugins/Components/SliderSpinner.h"
#include "Libraries/Plugins/Tests/SteppedClockFixture.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/IMGUI/Tests/GUIPassRunner.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace PluginsTests
{
using QuarnEngine::GUICallKind;
using QuarnEngine::GUIDrawCall;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
namespace GUIRecording = QuarnEngine::GUIRecording;

// Runs each panel through recorded GUI passes on an 800 by 480 screen with a known skin. A test
// makes its objects with Make, draws with Pass, looks up a drawn call by its text with Find, and
// leaves the destroying to TearDown.
class DemoPanelsTest : public SteppedClockFixture
{
protected:
    DemoPanelsTest()
        : SteppedClockFixture({"QuarnEngine.IMGUIModule.dll", "QuarnEngine.TextRenderingModule.dll",
                               "Ostrevan.StandardScripts.dll", "Ostrevan.Diagnostics.dll", "Ostrevan.AudioToolkit.dll",
                               "Ostrevan.Plugins.dll", "QuarnEngine.PhysicsModule.dll"})
    {
    }
    void SetUp() override
    {
        SteppedClockFixture::SetUp();
        // The screen comes up after the base fixture and goes before it in TearDown. Its size
        // fixes the expected positions: a button whose left edge is 120 from the right edge has x
        // = 680.
        m_Screen.emplace(800, 480);
        ResetGUI();
        m_Skin = DiagnosticsTestSupport::ApplyPaddedSkin();
        ASSERT_FALSE(m_Skin.IsNull());
        Keep(static_cast<::Object*>(m_Skin->GetCachedPtr()));
    }
    // Takes things down in the reverse of SetUp: the objects and GUI state first, while the skin,
    // the screen and the base fixture are still there, and the base fixture last.
    void TearDown() override
    {
        // A test may have destroyed some of its objects already. The conversion to bool is false
        // for those, so they are passed over.
        for (const Ref<QuarnEngine::GameObject>& object : m_Objects)
            if (QuarnEngine::Object::op_Implicit(Ref<QuarnEngine::Object>(object.Get())))
                QuarnEngine::Object::DestroyImmediate(object);
        m_Objects.clear();
        ResetGUI();
        QuarnEngine::GUISkin::ResetStatics();
        m_Skin = nullptr;
        m_Screen.reset();
        SteppedClockFixture::TearDown();
    }
    // Recording, queued clicks, GUI events and the hot control are global and would carry over
    // into the next test, so SetUp and TearDown both clear them.
    static void ResetGUI()
    {
        GUIRecording::SetRecording(false);
        GUIRecording::Clear();
        GUIRecording::ClearInput();
        GetGUIEventManager().Clear();
        GetGUIState().m_SharedState->m_HotControl = 0;
    }
    // Each object made here is noted in m_Objects, which is how TearDown finds it. Objects that
    // come about in another way, such as a clone, must be added by the test itself.
    Ref<QuarnEngine::GameObject> Make(const char* name)
    {
        m_Objects.push_back(ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name)));
        return m_Objects.back();
    }
    // One repaint with its recording, then the events it queued.
    static std::vector<GUIDrawCall> Pass()
    {
        // Without this the returned list would still hold the calls of earlier passes, and Find
        // could return a control that is no longer drawn.
        GUIRecording::Clear();
        IMGUITests::RepaintThenQueuedEvents();
        return GUIRecording::Calls();
    }
    // Compares the whole text and returns the first match, so texts looked up in one pass should
    // differ. The result is a copy, which lets a caller search a temporary list, as in
    // Find(Pass(), caption).
    static std::optional<GUIDrawCall> Find(const std::vector<GUIDrawCall>& calls, const std::string& text)
    {
        for (const GUIDrawCall& call : calls)
            if (call.text == text)
                return call;
        return std::nullopt;
    }

    // Optional so that SetUp and TearDown, not the constructor and destructor, decide when the
    // screen exists.
    std::optional<DiagnosticsTestSupport::GuiTestScreen> m_Screen;
    Ref<QuarnEngine::GUISkin> m_Skin;
    // The objects TearDown has to destroy. The click test empties the list itself, because its
    // objects must go before its physics manager.
    std::vector<Ref<QuarnEngine::GameObject>> m_Objects;
};

// With an odd count the extra button goes to the right: 5 prefabs split into 2 and 3. Each column
// starts at y = 10 and steps by 30, which gives 10, 40 and 70.
TEST_F(DemoPanelsTest, FivePrefabsGetTwoButtonsAtTheLeftAndThreeAtTheRight)
{
    const Ref<QuarnEngine::GameObject> holder = Make("spawner");
    const Ref<OstrevanPlugins::PrefabSpawnPanel> panel = holder->AddComponent<OstrevanPlugins::PrefabSpawnPanel>();
    panel->prefabs = System::Array<QuarnEngine::GameObject>::New(5);
    // The names become the button texts, so they differ for Find to tell the buttons apart.
    const char* names[] = {"crate", "plank", "wheel", "rope", "weight"};
    for (int32_t i = 0; i < 5; ++i)
        (*panel->prefabs)[i] = Make(names[i]);
    const std::vector<GUIDrawCall> calls = Pass();
    struct Expected
    {
        const char* name;
        float x;
        float y;
    };
    const Expected expected[] = {
        {"crate", 10, 10}, {"plank", 10, 40}, {"wheel", 680, 10}, {"rope", 680, 40}, {"weight", 680, 70}};
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        const std::optional<GUIDrawCall> button = Find(calls, e.name);
        // Asserted because the lines below read through the optional.
        ASSERT_TRUE(button.has_value());
        EXPECT_EQ(button->kind, GUICallKind::Button);
        EXPECT_FLOAT_EQ(button->rect.m_XMin, e.x);
        EXPECT_FLOAT_EQ(button->rect.m_YMin, e.y);
        EXPECT_FLOAT_EQ(button->rect.m_Width, 100.0f);
        EXPECT_FLOAT_EQ(button->rect.m_Height, 20.0f);
    }
    // A click places a copy at the spawn point.
    GUIRecording::ClickOnce("rope");
    // The click is set up by its caption, and its effect is checked after two passes.
    Pass();
    Pass();
    const Ref<QuarnEngine::GameObject> copy = QuarnEngine::GameObject::Find(System::String::FromUtf8("rope(Clone)"));
    ASSERT_TRUE(copy);
    // The clone did not come from Make, so it is added here for TearDown to destroy.
    m_Objects.push_back(copy);
    const Vector3 at = copy->get_transform()->get_position();
    EXPECT_FLOAT_EQ(at.y, 2.0f);
}

// Takes the panel through its states in order: the frame time, the four mode buttons, then custom
// mode. Later steps build on the earlier ones, since the panel and the scaler are the same
// throughout.
TEST_F(DemoPanelsTest, TheCustomPercentageIsShownAndAppliedAsItsWholePart)
{
    const Ref<QuarnEngine::GameObject> cameraObject = Make("camera");
    cameraObject->AddComponent<QuarnEngine::Camera>();
    const Ref<OstrevanPlugins::CameraRenderScaler> scaler =
        cameraObject->AddComponent<OstrevanPlugins::CameraRenderScaler>();
    // The scaler stays disabled for the whole test. The panel on the same object still refers to
    // it after Start and still writes its settings, which are read back from its fields below.
    scaler->set_enabled(false);
    const Ref<OstrevanPlugins::EffectDemoPanel> panel = cameraObject->AddComponent<OstrevanPlugins::EffectDemoPanel>();
    panel->Start();
    ASSERT_TRUE(panel->effect == scaler);

    // The shown frame time moves a tenth of the way to each frame's.
    Step(0.125);
    // Starting from 0, a tenth of the way to 0.125 s is 0.0125 s. The label shows that as 12.5 ms
    // and its inverse as 80 fps.
    panel->Update();
    EXPECT_FLOAT_EQ(panel->smoothedFrameTime, 0.0125f);
    std::vector<GUIDrawCall> calls = Pass();
    const std::optional<GUIDrawCall> frameTime = Find(calls, "12.5 ms\n80 fps");
    ASSERT_TRUE(frameTime.has_value());
    // The label starts 150 from the right edge, at x = 650 on this screen.
    EXPECT_FLOAT_EQ(frameTime->rect.m_XMin, 800.0f - 150.0f);
    // The rows step by 25 from y = 50, so the four buttons stand at 50, 75, 100 and 125.
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        const std::optional<GUIDrawCall> button = Find(calls, OstrevanPlugins::EffectDemoPanel::kModeCaptions[mode]);
        ASSERT_TRUE(button.has_value());
        EXPECT_FLOAT_EQ(button->rect.m_YMin, 50.0f + 25.0f * static_cast<float>(mode));
    }
    // The index of the caption is the mode it selects: the last one, 3, sets quality mode 3 and a
    // render scale of 2.
    GUIRecording::ClickOnce(OstrevanPlugins::EffectDemoPanel::kModeCaptions[3]);
    Pass();
    Pass();
    EXPECT_EQ(scaler->qualityMode, 3);
    EXPECT_FLOAT_EQ(scaler->renderScale, 2.0f);

    panel->customMode = true;
    // The fraction is above one half so that cutting and rounding differ: cut, it shows 137 and
    // applies 1.37; rounded, it would show 138 and apply 1.38.
    panel->percent = 137.6f;
    // The panel has changed since the last pass, so the calls are recorded anew; the earlier list
    // still holds the mode buttons.
    calls = Pass();
    const std::optional<GUIDrawCall> label =
        Find(calls, std::string("137") + OstrevanPlugins::EffectDemoPanel::kPercentSuffix);
    ASSERT_TRUE(label.has_value());
    EXPECT_FLOAT_EQ(label->rect.m_XMin, 20.0f);
    EXPECT_FLOAT_EQ(label->rect.m_YMin, 50.0f);
    EXPECT_FALSE(Find(calls, OstrevanPlugins::EffectDemoPanel::kModeCaptions[0]).has_value())
        << "custom mode hides the modes";
    GUIRecording::ClickOnce(OstrevanPlugins::EffectDemoPanel::kApplyCaption);
    Pass();
    Pass();
    // One press on apply writes the source, filter, sharpness and sample distance along with the
    // scale, so all of them are checked, not just 137 / 100.
    EXPECT_EQ(scaler->scaleSource, 1);
    EXPECT_FLOAT_EQ(scaler->renderScale, 1.37f);
    EXPECT_EQ(scaler->filterType, 2);
    EXPECT_FLOAT_EQ(scaler->sharpness, 0.8f);
    EXPECT_FLOAT_EQ(scaler->sampleDistance, 0.7f);
}

TEST_F(DemoPanelsTest, TheLinkButtonOpensItsAddress)
{
    Make("link")->AddComponent<OstrevanPlugins::LinkButton>();
    const std::optional<GUIDrawCall> button = Find(Pass(), OstrevanPlugins::LinkButton::kCaption);
    ASSERT_TRUE(button.has_value());
    EXPECT_FLOAT_EQ(button->rect.m_Width, 200.0f);
    // The capture starts after the drawing pass and before the click, so the address found in it
    // was logged from the click on.
    LogCapture log;
    GUIRecording::ClickOnce(OstrevanPlugins::LinkButton::kCaption);
    Pass();
    Pass();
    EXPECT_NE(log.GetConsoleText().find(OstrevanPlugins::LinkButton::kAddress), core::string::npos)
        << "this host prints the address it was asked to open";
}

TEST_F(DemoPanelsTest, TheSpinnerTurnsAboutItsOwnYAxisAtMinusTheSlidersSpeed)
{
    const Ref<QuarnEngine::GameObject> spun = Make("spun");
    // Tilted, so turning about the world's y axis would move the forward direction differently.
    spun->get_transform()->set_eulerAngles(Vector3{30.0f, 0.0f, 0.0f});
    const Ref<OstrevanPlugins::SliderSpinner> spinner = spun->AddComponent<OstrevanPlugins::SliderSpinner>();
    // The field holds the negative of what the slider shows. Drawing turns -20 into 20 for the
    // slider and back again, and the check after the pass makes sure that this round trip leaves
    // the value as it was.
    spinner->spinSpeed = -20.0f; // the slider at 20
    const std::vector<GUIDrawCall> calls = Pass();
    ASSERT_TRUE(Find(calls, OstrevanPlugins::SliderSpinner::kCaption).has_value());
    EXPECT_FLOAT_EQ(spinner->spinSpeed, -20.0f) << "the slider shows 20 and keeps it";
    // Eight steps of 0.125 s add up to exactly one second, since 0.125 has an exact binary form,
    // so the total turn equals the speed: 20 degrees.
    for (int step = 0; step < 8; ++step)
    {
        Step(0.125);
        spinner->Update();
    }
    const Vector3 up = spun->get_transform()->get_up();
    // Where the tilt of 30 degrees about x puts the object's up direction, about (0, 0.866, 0.5).
    // A turn about the object's own y axis leaves it there, while one about the world's y axis
    // would carry it round.
    const Vector3 tiltedUp{0.0f, std::cos(30.0f * 3.14159265f / 180.0f), std::sin(30.0f * 3.14159265f / 180.0f)};
    EXPECT_NEAR(up.x, tiltedUp.x, 1e-4f) << "the own y axis does not move";
    EXPECT_NEAR(up.y, tiltedUp.y, 1e-4f);
    EXPECT_NEAR(up.z, tiltedUp.z, 1e-4f);
    // Twenty degrees the negative way about the own y axis; about the world's the forward x would be
    // cos(30) sin(-20).
    EXPECT_NEAR(spun->get_transform()->get_forward().x, -std::sin(20.0f * 3.14159265f / 180.0f), 1e-4f);
}

// Along +z from the main camera at the origin, the mouse at the screen's centre: a box at 5 is hit by
// both rays, a box beyond the rays' 1000 units by none.
TEST_F(DemoPanelsTest, AClickLogsTheHitOfEachRayAndNothingForABoxBeyondTheirLength)
{
    // The test brings its own physics manager and puts it in the context before any collider is
    // made. It has to take it out again and destroy it at the end, as the fixture's TearDown does
    // not.
    PhysicsManager* physics = Object::Produce<PhysicsManager>();
    physics->Reset();
    SetManagerInContext(kPhysicsManagerSlot, physics);
    const Ref<QuarnEngine::GameObject> cameraObject = Make("main camera");
    // The tag is set while the object is inactive, so the object already carries it when it
    // becomes active and receives its camera.
    cameraObject->SetActive(false);
    static_cast<::GameObject*>(cameraObject->GetCachedPtr())->SetTag(5); // the main camera's tag
    cameraObject->SetActive(true);
    cameraObject->AddComponent<QuarnEngine::Camera>();
    const Ref<OstrevanPlugins::CameraRenderScaler> scaler =
        cameraObject->AddComponent<OstrevanPlugins::CameraRenderScaler>();
    scaler->LateUpdate(); // the output camera takes the source camera's settings
    const Ref<OstrevanPlugins::ClickRayLogger> logger = Make("logger")->AddComponent<OstrevanPlugins::ClickRayLogger>();
    ASSERT_NE(GetInputManagerPtr(), nullptr);
    // Half of 800 by 480, so the ray through the mouse runs straight along the camera's forward
    // axis, where the boxes are placed.
    GetInputManager().SetMousePosition(Vector2f(400.0f, 240.0f));
    // Plays one click and returns the lines it logged. The press ends with its own frame and the
    // release falls in the next, because the logger acts on the release. The capture is local, so
    // lines from an earlier click do not count.
    const auto click = [&]
    {
        LogCapture log;
        GetInputManager().SetKeyState(323, true);
        GetInputManager().InputEndFrame();
        GetInputManager().SetKeyState(323, false);
        logger->Update();
        GetInputManager().InputEndFrame();
        logger->Update(); // no release in this frame: nothing more
        std::vector<std::string> lines;
        for (const CapturedLogEntry& entry : log.GetEntries())
            lines.emplace_back(entry.message.c_str());
        return lines;
    };
    // Places a box collider on the camera's axis. The collider is centred on z and one unit deep,
    // so its near face is at z - 0.5: 4.5 for a box at 5.
    const auto boxAt = [&](float z)
    {
        const Ref<QuarnEngine::GameObject> box = Make("box");
        box->get_transform()->set_position(Vector3{0.0f, 0.0f, z});
        AddComponent(*static_cast<::GameObject*>(box->GetCachedPtr()), BoxCollider::GetTypeStatic());
        return box;
    };
    // The near face is what counts: at 1001 it lies at 1000.5, out of reach, whereas a box at 1000
    // would have it at 999.5.
    const Ref<QuarnEngine::GameObject> far = boxAt(1001.0f);
    EXPECT_TRUE(click().empty()) << "beyond 1000 units";
    // Destroyed here while its entry stays in m_Objects, which is one reason the loop at the end
    // checks each object first.
    QuarnEngine::Object::DestroyImmediate(far);
    boxAt(5.0f);
    const std::vector<std::string> lines = click();
    // Asserted because both lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means that the line begins with the prefix. The camera's ray is logged first and the scaled
    // one second.
    EXPECT_EQ(lines[0].rfind(OstrevanPlugins::ClickRayLogger::kCameraHitPrefix, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("4.50"), std::string::npos) << "the near face of the unit box";
    EXPECT_EQ(lines[1].rfind(OstrevanPlugins::ClickRayLogger::kScaledHitPrefix, 0), 0u) << lines[1];

    // The objects, with their colliders, go while the physics manager still exists. TearDown would
    // destroy them too late, after the manager, so the list is emptied for it.
    for (const Ref<QuarnEngine::GameObject>& object : m_Objects)
        if (object)
            QuarnEngine::Object::DestroyImmediate(object);
    m_Objects.clear();
    // The slot is cleared before the manager is destroyed, so the context does not point at a dead
    // object in between.
    SetManagerInContext(kPhysicsManagerSlot, nullptr);
    DestroySingleObject(physics);
}
} // namespace PluginsTests
