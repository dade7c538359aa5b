// The background capture, as far as it acts: inactive in kStopped on terrain layer 0 with motion blur as
// saved, active on layer 1 with motion blur off, and back to the saved setting outside kStopped; the
// renderers whose bounds begin left of the threshold captured, one beginning right of it not.
#include "Game/LevelEditor/BackgroundCapture.h"
#include "Game/LevelLoading/LevelRoot.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MeshRenderer.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace BackgroundCaptureTests
{
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

class BackgroundCaptureTest : public SimulationSceneFixture
{
public:
    // The level state in kStopped, the editor, the level root with a renderer one unit wide at each of
    // the centres, and the capture over a profile whose motion blur is on, initialised.
    void MakeScene(std::initializer_list<float> centres)
    {
        m_Broadcaster = MakeLevelState(0);
        m_Editor = Make("Level Editor")->AddComponent<Brenvik::LevelEditor>();
        Ref<GameObject> root = Make("level");
        root->AddComponent<Brenvik::LevelRoot>();
        for (float x : centres)
        {
            Ref<GameObject> drawn = Make("drawn", root);
            Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
            auto corners = System::Array<Vector3>::New(2);
            (*corners)[0] = Vector3{-0.5f, -0.5f, 0.0f};
            (*corners)[1] = Vector3{0.5f, 0.5f, 0.0f};
            mesh->set_vertices(corners);
            mesh->RecalculateBounds();
            drawn->AddComponent<QuarnEngine::MeshFilter>()->set_sharedMesh(mesh);
            m_Renderers.push_back(drawn->AddComponent<QuarnEngine::MeshRenderer>());
            drawn->get_transform()->set_position(Vector3{x, 0.0f, 0.0f});
        }
        m_Profile = ScriptRuntime::Cast<PostProcessing::PostProcessingProfile>(
            QuarnEngine::ScriptableObject::CreateInstance(
                ScriptRuntime::TypeOf<PostProcessing::PostProcessingProfile>())
                .Get());
        m_Profile->motionBlur->set_enabled(true);
        Ref<GameObject> go = Make("camera");
        go->SetActive(false);
        m_Capture = go->AddComponent<Brenvik::BackgroundCapture>();
        m_Capture->postProcessingProfile = m_Profile;
        m_Capture->thresholdX = 2.0f;
        go->SetActive(true);
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        m_Broadcaster->ChangeState(Brenvik::LevelState::kStopped, true);
        RunFrame();
    }
    void TearDown() override
    {
        if (m_Profile)
            QuarnEngine::Object::DestroyImmediate(m_Profile);
        SimulationSceneFixture::TearDown();
    }
    bool Captured(int index)
    {
        for (int32_t i = 0; i < m_Capture->capturedRenderers->Count(); ++i)
            if ((*m_Capture->capturedRenderers)[i].Get() == m_Renderers[static_cast<size_t>(index)].Get())
                return true;
        return false;
    }

    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<Brenvik::LevelEditor> m_Editor;
    Ref<PostProcessing::PostProcessingProfile> m_Profile;
    Ref<Brenvik::BackgroundCapture> m_Capture;
    std::vector<Ref<QuarnEngine::MeshRenderer>> m_Renderers;
};

TEST_F(BackgroundCaptureTest, LayerOneInStateEightCapturesWithMotionBlurOffAndLeavingRestoresIt)
{
    MakeScene({0.0f});
    ASSERT_EQ(m_Capture->stateBroadcaster.Get(), m_Broadcaster.Get());
    ASSERT_EQ(m_Capture->levelEditor.Get(), m_Editor.Get());
    EXPECT_TRUE(m_Capture->savedMotionBlur);
    struct Step
    {
        Brenvik::LevelState state;
        int32_t layer;
        bool active;
        bool blur;
    };
    const Step steps[] = {
        {Brenvik::LevelState::kStopped, 0, false, true},  // layer 0: inactive, blur as saved
        {Brenvik::LevelState::kStopped, 1, true, false},  // layer 1: blur off
        {Brenvik::LevelState::kBuilding, 1, false, true}, // out of the editing state: blur restored
        {Brenvik::LevelState::kStopped, 1, true, false},  // back in
        {Brenvik::LevelState::kStopped, 0, false, true},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "state " << s.state << " layer " << s.layer);
        m_Editor->set_TerrainLayer(s.layer);
        m_Broadcaster->ChangeState(s.state, true);
        RunFrame();
        m_Capture->OnRefresh();
        EXPECT_EQ(m_Capture->active, s.active);
        EXPECT_EQ(m_Profile->motionBlur->get_enabled(), s.blur);
    }
}

TEST_F(BackgroundCaptureTest, ARendererBeginningLeftOfTheThresholdIsCapturedAndOneBeginningRightOfItIsNot)
{
    // Left edges: -0.5, 1.5 (spanning the threshold at 2), 2.5.
    MakeScene({0.0f, 2.0f, 3.0f});
    m_Editor->set_TerrainLayer(1);
    RunFrame();
    m_Capture->OnRefresh();
    ASSERT_TRUE(m_Capture->active);
    EXPECT_TRUE(Captured(0));
    EXPECT_TRUE(Captured(1)) << "spans the threshold";
    EXPECT_FALSE(Captured(2)) << "begins right of it";
    EXPECT_EQ(m_Capture->capturedRenderers->Count(), 2);

    m_Renderers[0]->set_enabled(false);
    m_Capture->StartCapture();
    EXPECT_FALSE(Captured(0)) << "a disabled renderer is left alone";
    EXPECT_EQ(m_Capture->capturedRenderers->Count(), 1) << "the list is made again";
}
} // namespace BackgroundCaptureTests
} // namespace GameTests
