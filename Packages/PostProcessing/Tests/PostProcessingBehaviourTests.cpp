// The camera behaviour's frame order: without a profile nothing on the camera changes; a profile with
// every effect off attaches no command buffer and adds no depth bit; depth bits already on the camera
// stay; a profile switch disables the enabled components once and the state check runs on; a repaint
// with the log lookup-table view on draws the baked table as one GUI quad.
#include "Packages/PostProcessing/PostProcessingBehaviour.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Graphics/GUITextureQueue.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/IMGUI/Event.h"

#include <gtest/gtest.h>

namespace PostProcessingTests
{
namespace
{
using namespace PostProcessing;
using QuarnEngine::DepthTextureMode;
using ScriptRuntime::Ref;

class PostProcessingBehaviourTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    PostProcessingBehaviourTest() : ScriptAPIFixture({"PostProcessing.Runtime.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Managers.Create(1.0 / 60.0);
        Ref<QuarnEngine::GameObject> holder = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Camera"));
        m_Camera = holder->AddComponent<QuarnEngine::Camera>();
        m_Behaviour = holder->AddComponent<PostProcessingBehaviour>();
    }
    void TearDown() override
    {
        m_Behaviour = nullptr;
        m_Camera = nullptr;
        for (const Ref<PostProcessingProfile>& profile : m_Profiles)
            QuarnEngine::Object::DestroyImmediate(profile);
        m_Managers.Destroy();
        ScriptAPIFixture::TearDown();
    }
    Ref<PostProcessingProfile> NewProfile()
    {
        Ref<PostProcessingProfile> profile = ScriptRuntime::Cast<PostProcessingProfile>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PostProcessingProfile>()).Get());
        m_Profiles.push_back(profile);
        return profile;
    }
    void Frame()
    {
        m_Behaviour->OnPreCull();
        m_Behaviour->OnPreRender();
        m_Behaviour->OnPostRender();
    }

    LoopTestManagers m_Managers;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<PostProcessingBehaviour> m_Behaviour;
    std::vector<Ref<PostProcessingProfile>> m_Profiles;
};
} // namespace

TEST_F(PostProcessingBehaviourTest, WithoutAProfileTheCamerasDepthModeIsUntouched)
{
    ASSERT_TRUE(m_Behaviour);
    m_Camera->set_depthTextureMode(DepthTextureMode::None);
    Frame();
    EXPECT_EQ(m_Camera->get_depthTextureMode(), DepthTextureMode::None);
    EXPECT_EQ(m_Behaviour->get_commandBufferCount(), 0);
}

TEST_F(PostProcessingBehaviourTest, EveryEffectOffAttachesNoBufferAndKeepsTheDepthBitsOnTheCamera)
{
    m_Behaviour->profile = NewProfile();
    m_Camera->set_depthTextureMode(DepthTextureMode::Depth);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(m_Camera->get_depthTextureMode(), DepthTextureMode::Depth) << "bits are only ever added";
    EXPECT_EQ(m_Behaviour->get_commandBufferCount(), 0);
}

TEST_F(PostProcessingBehaviourTest, ASwitchedProfileDisablesTheEnabledComponentsThenFollowsTheStoredStates)
{
    Ref<PostProcessingProfile> first = NewProfile();
    first->colorGrading->set_enabled(true);
    m_Behaviour->profile = first;
    Frame(); // the grading component is enabled by the state check
    Ref<QuarnEngine::RenderTexture> lut = ScriptRuntime::New<QuarnEngine::RenderTexture>(16, 16, 0);
    first->colorGrading->set_bakedLut(lut);

    Ref<PostProcessingProfile> second = NewProfile();
    second->colorGrading->set_enabled(true);
    Ref<QuarnEngine::RenderTexture> secondLut = ScriptRuntime::New<QuarnEngine::RenderTexture>(16, 16, 0);
    second->colorGrading->set_bakedLut(secondLut);
    m_Behaviour->profile = second;
    Frame();
    // The components are bound to the new models before the switch disables the enabled ones, so the
    // grading component's disable forgets the new model's table; the state is unchanged (still on), so
    // the state check enables nothing again.
    EXPECT_FALSE(second->colorGrading->get_bakedLut());
    EXPECT_TRUE(first->colorGrading->get_bakedLut());

    second->colorGrading->set_enabled(false);
    Ref<QuarnEngine::RenderTexture> third = ScriptRuntime::New<QuarnEngine::RenderTexture>(16, 16, 0);
    second->colorGrading->set_bakedLut(third);
    Frame();
    EXPECT_FALSE(second->colorGrading->get_bakedLut()) << "turned off: the state check disables it";
    QuarnEngine::Object::DestroyImmediate(lut);
}

TEST_F(PostProcessingBehaviourTest, TheLogLookupTableViewDrawsTheBakedTableAsOneQuadOnRepaintsOnly)
{
    using QuarnEngine::EventType;
    using Mode = DebugViewsModel::Mode;
    struct Case
    {
        Mode mode;
        EventType event;
        bool baked;
        size_t quads;
    };
    const Case cases[] = {
        {Mode::LogLut, EventType::Repaint, true, 1},
        {Mode::LogLut, EventType::Layout, true, 0},
        {Mode::PreGradingLog, EventType::Repaint, true, 0},
        {Mode::None, EventType::Repaint, true, 0},
        {Mode::LogLut, EventType::Repaint, false, 0},
    };
    Ref<PostProcessingProfile> profile = NewProfile();
    profile->colorGrading->set_enabled(true);
    m_Behaviour->profile = profile;
    QuarnEngine::Rect viewport;
    viewport.Ctor(0.25f, 0.0f, 0.75f, 1.0f);
    m_Camera->set_rect(viewport);
    Ref<QuarnEngine::RenderTexture> lut = ScriptRuntime::New<QuarnEngine::RenderTexture>(1024, 32, 0);
    Ref<QuarnEngine::Event> event = ScriptRuntime::New<QuarnEngine::Event>(0);
    const bool madeStates = !HaveGUIStates();
    if (madeStates)
        CreateGUIStates();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        DebugViewsModel::Settings views = DebugViewsModel::Settings::get_defaultSettings();
        views.mode = c.mode;
        profile->debugViews->set_settings(views);
        Frame();
        profile->colorGrading->set_bakedLut(c.baked ? lut : Ref<QuarnEngine::RenderTexture>());
        event->set_type(c.event);
        QuarnEngine::Event::set_current(event);
        GUITextureQueue::Clear();
        // Inside an OnGUI pass of display 0, as GUI.DrawImage requires.
        ControlIDList ids;
        GetGUIState().EnterOnGUI(&ids);
        m_Behaviour->OnGUI();
        GetGUIState().LeaveOnGUI();
        QuarnEngine::Event::set_current(nullptr);
        ASSERT_EQ(GUITextureQueue::Quads().size(), c.quads);
        if (c.quads == 0)
            continue;
        const GUITextureQuad& quad = GUITextureQueue::Quads()[0];
        EXPECT_EQ(quad.textureInstanceID, lut->GetInstanceID());
        EXPECT_EQ(quad.screenRect, Rectf(0.25f * QuarnEngine::Screen::get_width() + 8.0f, 8.0f, 1024.0f, 32.0f));
    }
    if (madeStates)
        DestroyGUIStates();
    profile->colorGrading->set_bakedLut(nullptr);
    GUITextureQueue::Clear();
    QuarnEngine::Object::DestroyImmediate(lut);
}
} // namespace PostProcessingTests
