// One link built end to end from a touch script: the script's touches go through the shell's delivery
// into the engine's touches, the gesture kit's drag recognizer turns them into a drag, the gesture
// source raises it, and a small test glue (standing for the game's touch handling) drives the builder:
// the drag's first report begins at the joint under the finger, later ones move the end, the drag's
// end commits.
#include "Game/Bridge/Tests/LinkBuilderFixture.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/Input/GestureSource.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/PlatformInput/ScriptedInputDelivery.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/FingerEvents.h"
#include "StandIns/GestureKit/GestureDriver.h"
#include "StandIns/UIKit/TouchScript.h"

#include <cstring>

namespace GameTests
{
using Brenvik::BridgeJoint;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Screen points are the fixture's (model (x, y) at (400 + 160 x, 400 + 160 y), origin bottom left); the
// script's points count from the top of the 800-point view. A finger from the joint at model (0, 0) to
// model (2, 0.1), then lifted.
const char kScript[] = "0.00 1 0 400 400\n"
                       "0.10 1 1 480 400\n"
                       "0.20 1 1 600 396\n"
                       "0.30 1 1 720 384\n"
                       "0.40 1 3 720 384\n";

class LinkBuilderTouchTest : public LinkBuilderFixture
{
public:
    void SetUp() override
    {
        LinkBuilderFixture::SetUp();
        SetTouchScreenGeometry(800.0f, 800.0f, 800.0f, 800.0f);
    }
    void TearDown() override
    {
        m_Gestures = nullptr;
        LinkBuilderFixture::TearDown();
        GestureKit::GestureRecognizer::recognizers = nullptr;
        GestureKit::FingerEvents::FingerDown = nullptr;
        GestureKit::FingerEvents::FingerUp = nullptr;
        GestureKit::FingerEvents::PinchMove = nullptr;
        SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // The kit's driver and a one-finger drag recognizer feeding a gesture source, and the glue.
    void MakeTouchScene()
    {
        MakeBuilderScene();
        Make("gesture driver")->AddComponent<GestureKit::GestureDriver>();
        Ref<QuarnEngine::GameObject> host = Make("gestures");
        host->SetActive(false);
        Ref<GestureKit::DragRecognizer> drag = host->AddComponent<GestureKit::DragRecognizer>();
        m_Gestures = host->AddComponent<Brenvik::GestureSource>();
        m_Gestures->dragRecognizer = drag;
        m_Gestures->rayCamera = m_Controller->rayCamera;
        host->SetActive(true);
        m_Gestures->add_Dragged(Brenvik::GestureSource::DragCallback::FromLambda([this](float dx, float dy, Vector3 at) {
            if (!m_Builder->IsDragging())
            {
                // The first report carries the move since the finger went down.
                m_Builder->BeginDrag(m_Builder->PickJoint(at - Vector3{dx, dy, 0.0f}));
                m_Builder->EnterDragMode();
            }
            m_Builder->MoveEnd(at);
            ++m_Moves;
        }));
        m_Gestures->add_DragEnded(Brenvik::GestureSource::DragEndCallback::FromLambda([this](int32_t, Vector3 at) {
            m_Placed = m_Builder->CommitDrag(nullptr, false, at);
        }));
        RunFrame();
    }
    // The script in 0.02 s frames as the shell plays it, and a few frames more.
    void Play(const char* script)
    {
        TouchScriptPlayer player;
        ASSERT_TRUE(player.LoadText(script, std::strlen(script), "build.touches"));
        for (int frame = 0; frame < 30; ++frame)
        {
            player.DeliverUntil(frame * 0.02 + 1e-6, GetScriptedInputDeliveries());
            ProcessTouchesForFrame();
            RunFrame();
        }
    }

    Ref<Brenvik::GestureSource> m_Gestures;
    Ref<BridgeJoint> m_Placed;
    int m_Moves = 0;
};
} // namespace

TEST_F(LinkBuilderTouchTest, ATouchScriptDragFromAJointBuildsOneLink)
{
    MakeTouchScene();
    Joint(Vector2{0, 0});
    m_Log.Clear(); // the scene's own set-up messages
    Play(kScript);
    EXPECT_GE(m_Moves, 3) << "the drag was seen frame by frame";
    ASSERT_TRUE(m_Placed) << "the release placed a link";
    EXPECT_EQ(m_Placed->GetPosition(), (Vector2{2, 0})) << "the finger's end snapped to the grid";
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 1);
    EXPECT_TRUE(m_Controller->Structure().FindLinkBetween(Vector2{0, 0}, Vector2{2, 0}));
    EXPECT_EQ(m_Controller->previewLinks->Count(), 0);
    EXPECT_EQ(m_Controller->undoHistory->get_StepCount(), 1);
    EXPECT_FALSE(m_Builder->IsDragging());
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        EXPECT_EQ(entry.type, LogType::Log) << entry.message.c_str(); // the scene has no main camera to tell of
}
} // namespace GameTests
