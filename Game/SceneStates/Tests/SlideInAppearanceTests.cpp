// The slide-in of a scene object once a level is selected: the offset start by direction and scale, the
// curve followed until its time passes 1 (then home), and the renderers shown only for entries in range.
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/SceneStates/SlideInAppearance.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/MeshRenderer.h"

#include <gtest/gtest.h>

namespace GameTests
{
using Brenvik::SlideInAppearance;
using QuarnEngine::AnimationCurve;
using QuarnEngine::Vector3;

namespace
{
// Holds one selectable entry and builds sliders whose home is (10, 20, 0). A test makes a slider,
// starts it while nothing is selected, then sets the selection, which sets the slide going.
class SlideInAppearanceTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        MakeLevelState(0);
        // As gives null when the selected object is not a level entry, and the tests write to
        // m_Entry, so set-up stops here in that case.
        m_Entry = ScriptRuntime::As<Brenvik::LevelEntry>(m_LevelSelection->get_Selected().Get());
        ASSERT_TRUE(m_Entry);
        // Lies inside the visible range 1 to 10 of MakeSlider, so the renderers show unless a test
        // picks another number.
        m_Entry->set_SequenceNumber(5);
        m_LevelSelection->selected = Ref<System::Object>(); // each test selects when it wants the slide
    }
    // An inactive slider at (10, 20, 0) with a renderer on itself and on a child; the test configures it.
    Ref<SlideInAppearance> MakeSlider(Vector3 direction, float xScale = 1.0f)
    {
        Ref<QuarnEngine::GameObject> holder = Make("slider");
        // Inactive until Start, because the offset is worked out from the direction, distances and
        // scale when the component starts; those must be set by then.
        holder->SetActive(false);
        holder->get_transform()->set_position(Vector3{10.0f, 20.0f, 0.0f});
        holder->get_transform()->set_localScale(Vector3{xScale, 1.0f, 1.0f});
        m_Renderers[0] = holder->AddComponent<QuarnEngine::MeshRenderer>();
        // The second renderer sits on a child, so the tests also notice when only the slider's own
        // object is switched.
        m_Renderers[1] = Make("body", holder)->AddComponent<QuarnEngine::MeshRenderer>();
        Ref<SlideInAppearance> slider = holder->AddComponent<SlideInAppearance>();
        slider->slideTarget = holder->get_transform();
        slider->slideDirection = direction;
        // The two distances differ so that the start position tells which one was used.
        slider->verticalDistance = 3.0f;
        slider->horizontalDistance = 5.0f;
        slider->slideSpeed = 1.0f;
        slider->visibleFrom = 1;
        slider->visibleTo = 10;
        // With these curves the covered part of the way equals the curve time: 0 is the offset
        // start and 1 is home.
        slider->verticalCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        slider->horizontalCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        return slider;
    }
    // Activates the slider and gives it up to 10 frames to reach status 2. With no selection it
    // should then rest at its offset start.
    void Start(const Ref<SlideInAppearance>& slider)
    {
        slider->get_gameObject()->SetActive(true);
        for (int frame = 0; frame < 10 && slider->get_Status() != 2; ++frame)
            RunFrame();
        ASSERT_EQ(slider->get_Status(), 2);
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }
    bool RenderersShown() const { return m_Renderers[0]->get_enabled() && m_Renderers[1]->get_enabled(); }
    // Not the opposite of RenderersShown: with one renderer on and the other off both are false,
    // which is why a test asks for both.
    bool RenderersHidden() const { return !m_Renderers[0]->get_enabled() && !m_Renderers[1]->get_enabled(); }
    static Vector3 PositionOf(const Ref<SlideInAppearance>& slider) { return slider->slideTarget->get_position(); }

    Ref<Brenvik::LevelEntry> m_Entry;
    Ref<QuarnEngine::MeshRenderer> m_Renderers[2];
};

void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
} // namespace

TEST_F(SlideInAppearanceTest, TheStartIsOffsetByTheDistanceOfTheDirectionTimesTheXScale)
{
    struct Case
    {
        const char* name;
        Vector3 direction;
        float xScale;
        Vector3 start;
    };
    // Start is home plus direction times distance times x scale. Up gives 20 + 3 = 23, down gives
    // 20 - 3 = 17, left gives 10 - 5 = 5, and scale 2 to the right gives 10 + 5 * 2 = 20.
    const Case cases[] = {
        {"straight up: vertical distance", {0.0f, 1.0f, 0.0f}, 1.0f, {10.0f, 23.0f, 0.0f}},
        {"straight down: negated up is vertical too", {0.0f, -1.0f, 0.0f}, 1.0f, {10.0f, 17.0f, 0.0f}},
        {"sideways: horizontal distance", {-1.0f, 0.0f, 0.0f}, 1.0f, {5.0f, 20.0f, 0.0f}},
        {"x scale 2 slides twice as far", {1.0f, 0.0f, 0.0f}, 2.0f, {20.0f, 20.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<SlideInAppearance> slider = MakeSlider(c.direction, c.xScale);
        Start(slider);
        ExpectNear(PositionOf(slider), c.start);
        EXPECT_TRUE(RenderersHidden()) << "hidden while nothing is selected";
        // Time alone must not move the target: without a selection it is still at the start after
        // further frames.
        RunFrames(3);
        ExpectNear(PositionOf(slider), c.start);

        m_LevelSelection->selected = m_Entry;
        RunFrames(60);
        ExpectNear(PositionOf(slider), {10.0f, 20.0f, 0.0f});
        EXPECT_TRUE(RenderersShown());
        // The old slider goes at once, so it does not run beside the next case's, and MakeSlider
        // can overwrite m_Renderers.
        QuarnEngine::Object::DestroyImmediate(slider->get_gameObject());
        // If the entry stayed selected, the next slider would set off during Start and its start
        // position could not be checked.
        m_LevelSelection->selected = Ref<System::Object>();
    }
}

TEST_F(SlideInAppearanceTest, ACurveThatNeverReachesOneStopsShortThenSnapsHomeOnceTimePassesOne)
{
    Ref<SlideInAppearance> slider = MakeSlider({1.0f, 0.0f, 0.0f});
    // The curve ends at 0.5, so of the 5 units between 15 and 10 it covers at most 2.5 and alone
    // would leave the target at 12.5.
    slider->horizontalCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.5f);
    slider->slideDelay = 0.1f;
    Start(slider);
    m_LevelSelection->selected = m_Entry;
    RunFrames(3);
    ExpectNear(PositionOf(slider), {15.0f, 20.0f, 0.0f}); // still in the delay
    RunFrames(35);
    // The curve cannot take x below 12.5, so the limit of 12 leaves some room. A value of 10 here
    // would mean the target had gone home too early.
    const float x = PositionOf(slider).x;
    EXPECT_GT(x, 12.0f) << "half the distance at most";
    EXPECT_LT(x, 15.0f) << "under way";
    RunFrames(30);
    // From about 12.5 the target jumps to 10: the end of the slide is decided by the time, not by
    // the value of the curve.
    ExpectNear(PositionOf(slider), {10.0f, 20.0f, 0.0f});
}

TEST_F(SlideInAppearanceTest, AnEntryOutsideTheRangeKeepsTheRenderersHiddenWhileTheTargetStillSlides)
{
    struct Case
    {
        const char* name;
        int32_t sequenceNumber;
        bool plainObjectSelected;
        bool shown;
    };
    // Both ends of the range 1 to 10 are shown, while 0 and 11 are not. The last row has the valid
    // number 5 but selects another kind of object, so only the type can be what hides the
    // renderers.
    const Case cases[] = {
        {"below", 0, false, false},  {"at the lowest", 1, false, true},           {"at the highest", 10, false, true},
        {"above", 11, false, false}, {"no level entry selected", 5, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<SlideInAppearance> slider = MakeSlider({1.0f, 0.0f, 0.0f});
        Start(slider);
        // Set after the start and before the selection, so the slider must read the number from
        // the entry that gets selected.
        m_Entry->set_SequenceNumber(c.sequenceNumber);
        m_LevelSelection->selected = c.plainObjectSelected ? Ref<System::Object>(System::String::FromUtf8("a group"))
                                                           : Ref<System::Object>(m_Entry);
        RunFrames(60);
        // Checked for hidden cases too: the range governs the renderers and does not stop the
        // movement.
        ExpectNear(PositionOf(slider), {10.0f, 20.0f, 0.0f});
        EXPECT_EQ(RenderersShown(), c.shown);
        EXPECT_EQ(RenderersHidden(), !c.shown);
        QuarnEngine::Object::DestroyImmediate(slider->get_gameObject());
        m_LevelSelection->selected = Ref<System::Object>();
    }
}
} // namespace GameTests
