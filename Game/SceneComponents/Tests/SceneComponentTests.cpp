// The scene components: the scrolling line's ends, tiling and offset on the real-time clock, without its
// End child; the segment line in scene units; the texture tiling by scale; the value pair's equality
// with absent records; the camera start marker after the sequencer is done and before; the animator
// feedback at its threshold; the state renderer switch; the transform proxy's scale read; the
// notifying scroll controls.
#include "Game/Camera/GameCamera.h"
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/SceneComponents/AnimatorValueFeedback.h"
#include "Game/SceneComponents/CameraStartMarker.h"
#include "Game/SceneComponents/Lines/ScrollingLine.h"
#include "Game/SceneComponents/Lines/SegmentLine.h"
#include "Game/SceneComponents/NotifyingScrollRect.h"
#include "Game/SceneComponents/NotifyingScrollbar.h"
#include "Game/SceneComponents/StateRendererSwitch.h"
#include "Game/SceneComponents/TextureTilingByScale.h"
#include "Game/SceneComponents/TransformProxy.h"
#include "Game/SceneComponents/ValueEventSource.h"
#include "Game/SceneComponents/ValuePair.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SceneComponentTestScripts.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace GameTests
{
namespace SceneComponentTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptMaterial = QuarnEngine::Material;

// Builds the objects that several tests share and reads results back from the engine side.
class SceneGlueComponentTest : public SimulationSceneFixture
{
public:
    Ref<ScriptMaterial> MakeMaterial(const char* name)
    {
        ::Material* native = ::Material::CreateMaterial(name);
        Keep(native);
        return Ref<ScriptMaterial>::FromObject(GetOrCreateScriptingWrapper(native));
    }
    // Reads the point from the native renderer behind the script object, so the checks see what
    // the renderer itself holds.
    static Vector3 Point(const Ref<QuarnEngine::LineRenderer>& line, int32_t index)
    {
        const Vector3f point = static_cast<::LineRenderer*>(line->GetCachedPtr())->GetPosition(index);
        return Vector3{point.x, point.y, point.z};
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
    // A line object with its renderer (two points, a material) and, unless told otherwise, its End child.
    Ref<Brenvik::ScrollingLine> MakeScrollingLine(bool withEnd = true)
    {
        Ref<QuarnEngine::GameObject> go = Make("flow line");
        // The object stays inactive while it is put together, so the scrolling line first wakes
        // with its renderer, its material and, if wanted, its child already there.
        go->SetActive(false);
        Ref<QuarnEngine::LineRenderer> line = go->AddComponent<QuarnEngine::LineRenderer>();
        line->set_positionCount(2);
        line->set_sharedMaterial(MakeMaterial("Line"));
        if (withEnd)
            Make("End", go);
        Ref<Brenvik::ScrollingLine> scrolling = go->AddComponent<Brenvik::ScrollingLine>();
        go->SetActive(true);
        // Gives the component a frame to initialise before a test uses it.
        RunFrame();
        return scrolling;
    }
};

TEST_F(SceneGlueComponentTest, ScrollingLineSetsItsEndsAndTilesByTheLength)
{
    Ref<Brenvik::ScrollingLine> scrolling = MakeScrollingLine();
    // Nothing in the test assigns lineMaterial; the component has to fill it during
    // initialisation. The assertion stops the test here because the later checks go through it.
    ASSERT_TRUE(scrolling->lineMaterial);
    scrolling->SetEnds(0, 0, 0, 4, 0, 0);
    // The drawn points are lifted to z 0.125 although the ends were given at z 0.
    EXPECT_EQ(Point(scrolling->line, 0), (Vector3{0, 0, 0.125f}));
    EXPECT_EQ(Point(scrolling->line, 1), (Vector3{4, 0, 0.125f}));
    EXPECT_EQ(scrolling->end->get_position(), (Vector3{4, 0, 0})) << "the End child without the lift";
    EXPECT_FLOAT_EQ(scrolling->lineMaterial->GetTextureScale(Text("_MainTex")).x, 2.0f);
}

TEST_F(SceneGlueComponentTest, ScrollingLineOffsetFollowsRealTime)
{
    Ref<Brenvik::ScrollingLine> scrolling = MakeScrollingLine();
    scrolling->scrollSpeed = 0.25f;
    // Takes a first reading as the baseline, so the test does not depend on the clock starting at
    // zero.
    scrolling->UpdateOffset();
    const float before = scrolling->lineMaterial->GetTextureOffset(Text("_MainTex")).x;
    m_Clock.Advance(6.0);
    scrolling->UpdateOffset();
    const float after = scrolling->lineMaterial->GetTextureOffset(Text("_MainTex")).x;
    // 6 seconds at 0.25 make 1.5 repeats, of which 0.5 is left after wrapping. Adding 1 keeps the
    // difference positive when the offset wrapped in between: from 0.75 to 0.25 it is -0.5, which
    // becomes 0.5.
    EXPECT_NEAR(std::fmod(after - before + 1.0f, 1.0f), 0.5f, 1e-4f) << "6 s at 0.25 a second";
    // The offset must equal the wrapped product of time and speed itself, so a version that adds
    // up steps from its own start would have to agree with the clock as well.
    EXPECT_NEAR(after, std::fmod(QuarnEngine::Time::get_realtimeSinceStartup() * 0.25f, 1.0f), 1e-5f);
}

TEST_F(SceneGlueComponentTest, ScrollingLineWithoutItsEndChildLogsOneErrorAndDrawsNothing)
{
    // The capture must exist before the line is made, because the error is expected while the
    // component initialises.
    LogCapture log;
    Ref<Brenvik::ScrollingLine> scrolling = MakeScrollingLine(false);
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    // Stops the test before entry 0 is read from an empty list.
    ASSERT_FALSE(log.GetEntries().empty());
    EXPECT_NE(std::string(log.GetEntries()[0].message.c_str()).find("flow line"), std::string::npos);
    // After the failed start, both a direct call and a further frame must pass without another
    // error.
    scrolling->SetEnds(0, 0, 0, 4, 0, 0);
    RunFrame();
    EXPECT_EQ(CountOf(log, LogType::Error), 1) << "nothing more";
    EXPECT_EQ(scrolling->get_transform()->get_position(), (Vector3{0, 0, 0}));
}

TEST_F(SceneGlueComponentTest, SegmentLineDrawsTheStoredCoordinatesMinus8192)
{
    // The source sits on the parent object and is never handed to the line, which has to find it
    // by itself; the assertion below confirms that it did.
    Ref<FixedSegmentSource> source = Make("segments")->AddComponent<FixedSegmentSource>();
    Ref<QuarnEngine::GameObject> go = Make("segment line", source->get_gameObject());
    go->SetActive(false);
    Ref<QuarnEngine::LineRenderer> line = go->AddComponent<QuarnEngine::LineRenderer>();
    line->set_positionCount(2);
    Ref<Brenvik::SegmentLine> segmentLine = go->AddComponent<Brenvik::SegmentLine>();
    go->SetActive(true);
    RunFrame();
    RunFrame();
    ASSERT_EQ(segmentLine->segmentSource.GetObject(), static_cast<System::Object*>(source.Get()));

    // The source holds no segment yet, so a refresh must leave the renderer's points alone.
    segmentLine->OnRefresh();
    EXPECT_EQ(Point(line, 0), (Vector3{0, 0, 0})) << "no segment: the points stay";

    Ref<KolvaneProtocolBuffersModel::PackedSegment> segment =
        ScriptRuntime::New<KolvaneProtocolBuffersModel::PackedSegment>();
    // Four coordinates are packed 14 bits apart: 8192, 8200, 8194 and 8190. Less 8192 they are 0,
    // 8, 2 and -2, the first pair being point 0 and the second point 1. The ull suffix keeps the
    // upper fields from being lost in a 32-bit shift.
    segment->Word = 8192u | (8200ull << 14) | (8194ull << 28) | (8190ull << 42);
    source->segment = segment;
    segmentLine->OnRefresh();
    EXPECT_EQ(Point(line, 0), (Vector3{0, 8, 0}));
    EXPECT_EQ(Point(line, 1), (Vector3{2, -2, 0}));
}

TEST_F(SceneGlueComponentTest, TextureTilingFollowsTheSourceScale)
{
    Ref<QuarnEngine::GameObject> go = Make("tiled");
    go->SetActive(false);
    go->AddComponent<QuarnEngine::MeshRenderer>()->set_sharedMaterial(MakeMaterial("Tiles"));
    Ref<QuarnEngine::GameObject> source = Make("scale source");
    source->get_transform()->set_localScale(Vector3{4, 2, 1});
    Ref<Brenvik::TextureTilingByScale> tiling = go->AddComponent<Brenvik::TextureTilingByScale>();
    // Set before activation, so the values are in place when the component starts. A scale of (4,
    // 2) times (0.5, 1) gives (2, 2); with the axes mixed up it would be (4, 1).
    tiling->tilingPerUnit = Vector2{0.5f, 1.0f};
    tiling->scaleSource = source->get_transform();
    go->SetActive(true);
    RunFrame();
    RunFrame();
    EXPECT_EQ(tiling->textureScale, (Vector2{2, 2}));
    // Checks the material as well as the field, since a computed scale that never reached the
    // texture would change nothing on screen.
    EXPECT_EQ(tiling->material->GetTextureScale(Text("_MainTex")), (Vector2{2, 2}));
}

TEST_F(SceneGlueComponentTest, ValuePairsCompareByValueAndAbsentRecordsOnlyWithEachOther)
{
    using Brenvik::ValuePair;
    using Optional = System::Nullable<ValuePair>;
    Ref<System::Object> one = Ref<System::Object>(Text("one"));
    // a and b share the number but hold their references in opposite places, while c has another
    // number. Equality must therefore follow the number alone.
    ValuePair a{1.5, one, nullptr};
    ValuePair b{1.5, nullptr, one};
    ValuePair c{2.0, one, one};
    EXPECT_TRUE(ValuePair::op_Equality(a, b)) << "different references, equal values";
    EXPECT_FALSE(ValuePair::op_Equality(a, c));
    EXPECT_TRUE(ValuePair::op_Inequality(a, c));
    // Two absent records are equal, and an absent one differs from a present one whichever side it
    // stands on, so both orders are tried.
    EXPECT_TRUE(ValuePair::op_Equality(Optional(), Optional()));
    EXPECT_FALSE(ValuePair::op_Equality(Optional::Of(a), Optional()));
    EXPECT_FALSE(ValuePair::op_Equality(Optional(), Optional::Of(a)));
    EXPECT_TRUE(ValuePair::op_Equality(Optional::Of(a), Optional::Of(b)));
    EXPECT_TRUE(ValuePair::op_Inequality(Optional::Of(a), Optional()));
}

TEST_F(SceneGlueComponentTest, CameraStartMarkerMovesTheCameraOnceTheSceneHasStarted)
{
    Ref<QuarnEngine::GameObject> rig = Make("camera");
    rig->SetActive(false);
    // The depth of -10 differs from that of both markers, so a move that copied a marker's z would
    // show up.
    rig->get_transform()->set_position(Vector3{0, 0, -10});
    rig->AddComponent<QuarnEngine::Camera>();
    rig->AddComponent<Brenvik::CameraViewController>();
    Ref<Brenvik::GameCamera> camera = rig->AddComponent<Brenvik::GameCamera>();
    rig->SetActive(true);
    Ref<Brenvik::SceneStartSequencer> sequencer = Make("sequencer")->AddComponent<Brenvik::SceneStartSequencer>();
    RunFrame();
    // The sequencer is done before the first marker exists, which covers the path where there is
    // nothing to wait for.
    sequencer->set_State(Brenvik::SequencerState::Done);
    // Below the rig, which it finds above itself, as a scene's resolver would find it elsewhere.
    Ref<QuarnEngine::GameObject> marker = Make("camera start", rig);
    marker->get_transform()->set_position(Vector3{7, -3, 5});
    marker->AddComponent<Brenvik::CameraStartMarker>();
    RunFrame();
    RunFrame();
    EXPECT_EQ(camera->Position(), (Vector2{7, -3})) << "already done: moved during its initialisation";
    RunFrame();
    EXPECT_FLOAT_EQ(rig->get_transform()->get_position().z, -10.0f) << "the camera keeps its depth";

    // Puts the sequencer back so that the second marker has to wait. The camera must stay at the
    // first marker's (7, -3) although frames go by.
    sequencer->set_State(Brenvik::SequencerState::NotStarted);
    Ref<QuarnEngine::GameObject> later = Make("camera start 2", rig);
    later->get_transform()->set_position(Vector3{1, 2, 0});
    later->AddComponent<Brenvik::CameraStartMarker>();
    RunFrame();
    RunFrame();
    EXPECT_EQ(camera->Position(), (Vector2{7, -3})) << "waits for the sequencer";
    sequencer->set_State(Brenvik::SequencerState::Done);
    // No frame runs between the state change and this check, so the move has to happen within
    // set_State itself.
    EXPECT_EQ(camera->Position(), (Vector2{1, 2}));
}

TEST_F(SceneGlueComponentTest, AnimatorFeedbackReachesItsLevelAtTheThreshold)
{
    Ref<QuarnEngine::GameObject> go = Make("feedback");
    go->SetActive(false);
    ::Animator* animator = &GetNativeOfScriptObject<::Animator>(go->AddComponent<QuarnEngine::Animator>().Get());
    ::AnimatorController* controller = ::Object::Produce<::AnimatorController>();
    Keep(controller);
    // The parameter names must match the constants in AnimatorValueFeedback, and the types must
    // match how they are read below: a float, an integer and two triggers.
    controller->AddParameter("Value", AnimatorParameterType::Float);
    controller->AddParameter("Level", AnimatorParameterType::Int);
    controller->AddParameter("React", AnimatorParameterType::Trigger);
    controller->AddParameter("Reset", AnimatorParameterType::Trigger);
    controller->AddState(controller->AddLayer("Base"), "Idle", AnimatorStateSettings{});
    animator->SetRuntimeAnimatorController(controller);
    Ref<Brenvik::ValueEventSource> source = go->AddComponent<Brenvik::ValueEventSource>();
    Ref<Brenvik::AnimatorValueFeedback> feedback = go->AddComponent<Brenvik::AnimatorValueFeedback>();
    // Starts one below the threshold, so that raising the count by one crosses it.
    feedback->threshold = 3;
    feedback->storedCount = 2;
    go->SetActive(true);
    RunFrame();
    RunFrame();
    // The feedback was given no source, so it must have found the one on its own object.
    ASSERT_EQ(feedback->source.Get(), source.Get());
    Ref<QuarnEngine::Animator> script = feedback->animator;
    source->Report(0.75f);
    EXPECT_FLOAT_EQ(script->GetFloat(Text("Value")), 0.75f);
    EXPECT_EQ(script->GetInteger(Text("Level")), 0) << "count 2 is below 3";
    // The trigger is read as a bool while still pending: no frame has run since the report and the
    // controller has no transition that would use it up.
    EXPECT_TRUE(script->GetBool(Text("React")));
    // Changed after initialisation, so the count has to be read at each report. At 3 it is no
    // longer below the threshold, and the level goes straight from 0 to 3.
    feedback->storedCount = 3;
    source->Report(1.0f);
    EXPECT_EQ(script->GetInteger(Text("Level")), 3);
    // Goes through the source rather than calling OnReset, so the subscription to the second event
    // is covered too.
    source->Reset();
    EXPECT_TRUE(script->GetBool(Text("Reset")));
}

TEST_F(SceneGlueComponentTest, TransformProxyResetsTheScaleItReads)
{
    Ref<QuarnEngine::GameObject> go = Make("proxy");
    go->get_transform()->set_localScale(Vector3{2, 2, 2});
    Ref<Brenvik::TransformProxy> proxy = go->AddComponent<Brenvik::TransformProxy>();
    // With the flag off a read has no side effect, and the scale comes back as it was set.
    EXPECT_EQ(proxy->get_LocalScale(), (Vector3{2, 2, 2}));
    proxy->resetScaleOnRead = true;
    // The reset comes before the read, so the caller gets (1, 1, 1) and not the old (2, 2, 2). The
    // transform itself is changed as well, as the next check shows.
    EXPECT_EQ(proxy->get_LocalScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(go->get_transform()->get_localScale(), (Vector3{1, 1, 1}));
    proxy->set_LocalPosition(Vector3{1, 2, 3});
    EXPECT_EQ(go->get_transform()->get_localPosition(), (Vector3{1, 2, 3}));
}

TEST_F(SceneGlueComponentTest, StateRendererSwitchSetsTheAnimatorsRendererOnEnter)
{
    Ref<QuarnEngine::GameObject> go = Make("switched");
    Ref<QuarnEngine::MeshRenderer> renderer = go->AddComponent<QuarnEngine::MeshRenderer>();
    Ref<QuarnEngine::Animator> animator = go->AddComponent<QuarnEngine::Animator>();
    // A state machine behaviour is a scriptable object and no component, so it is created through
    // CreateInstance and cast from the general result.
    Ref<Brenvik::StateRendererSwitch> off = ScriptRuntime::Cast<Brenvik::StateRendererSwitch>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Brenvik::StateRendererSwitch>()));
    Keep(static_cast<::Object*>(off->GetCachedPtr()));
    off->enable = false;
    // Called directly, so no controller or playing state is needed. The empty state info and layer
    // 0 do not matter, because the method leaves both parameters unused.
    off->OnStateEnter(animator, QuarnEngine::AnimatorStateInfo{}, 0);
    EXPECT_FALSE(renderer->get_enabled());
    // The same instance is turned round, which shows that enable is read on each entry.
    off->enable = true;
    off->OnStateEnter(animator, QuarnEngine::AnimatorStateInfo{}, 0);
    EXPECT_TRUE(renderer->get_enabled());
}

TEST_F(SceneGlueComponentTest, NotifyingScrollControlsCallBackAfterTheBase)
{
    Ref<QuarnEngine::GameObject> go = Make("scroll view");
    go->AddComponent<QuarnEngine::RectTransform>();
    Ref<Brenvik::NotifyingScrollRect> scroll = go->AddComponent<Brenvik::NotifyingScrollRect>();
    Ref<QuarnEngine::UI::PointerEventData> wheel = ScriptRuntime::New<QuarnEngine::UI::PointerEventData>();
    // No callback is set yet, so this call must simply pass; it also adds nothing to the count
    // below.
    scroll->OnScroll(wheel);
    int calls = 0;
    scroll->interactionStarted = System::Action<>::FromLambda([&calls] { ++calls; });
    scroll->OnScroll(wheel);
    scroll->OnBeginDrag(wheel);
    // One call from the scroll and one from the start of the drag, both through the same callback.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(scroll->get_ViewRect()) << "its own rectangle without a viewport";

    Ref<Brenvik::NotifyingScrollbar> bar = Make("bar")->AddComponent<Brenvik::NotifyingScrollbar>();
    // As with the scroll view, notifying without a callback must do nothing.
    bar->Notify();
    bar->notify = System::Action<>::FromLambda([&calls] { ++calls; });
    bar->Notify();
    // The counter is shared with the scroll view, so its 2 calls and 1 from the bar make 3.
    EXPECT_EQ(calls, 3);
}
} // namespace SceneComponentTests
} // namespace GameTests
