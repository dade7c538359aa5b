// The canvas UI's tweens as its graphics and drop-downs run them: the records' values for a progress,
// the driver stepping a tween frame by frame on its host (under a clock the test moves), and the
// change-only setters.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Export/Tests/CanvasUpdateTestScripts.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/TweenDriver.h"

#include <vector>

namespace UITweenTests
{
using CanvasUpdateTestScripts::RecordingElement;
using QuarnEngine::Color;
using QuarnEngine::UI::ColorBlock;
using QuarnEngine::UI::ColorTween;
using QuarnEngine::UI::ColorTweenMode;
using QuarnEngine::UI::FloatTween;
using QuarnEngine::UI::TweenDriver;
using ScriptRuntime::Ref;

// An eighth is exact in binary, and so are the sums and quotients made from it below. That is what
// lets the recorded floats be compared for plain equality; a step such as 0.1 would need
// tolerances.
constexpr double kStep = 0.125;

class TweenDriverTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Managers.Create(kStep);
        // The clock starts, the first step is the nominal one; from the third frame on a step is kStep.
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        m_Host = Host("Host");
    }
    // Undoes SetUp in reverse: the host reference is dropped first, then the managers that drive
    // its coroutines, and the script runtime goes last.
    void TearDown() override
    {
        m_Host = nullptr;
        m_Managers.Destroy();
        ScriptAPIFixture::TearDown();
    }

    // One frame one step later: the clock, then the coroutines waiting for the next frame.
    void Frame()
    {
        // The order counts: the time manager reads the clock just advanced, and the coroutines
        // resumed after it then see this frame's delta time and not the previous one.
        m_Clock.Advance(kStep);
        m_Managers.Time().Update();
        m_Managers.Delayed().Update(DelayedCallManager::kDelayedFrame);
        ScriptingReachSafePoint();
    }
    Ref<RecordingElement> Host(const char* name)
    {
        return WrapperOf<QuarnEngine::GameObject>(&MakeGameObject(name))->AddComponent<RecordingElement>();
    }
    // The callback appends to the fixture's one list, so values from several tweens appear in the
    // order they were applied. It captures the fixture, so the tween must not outlive the test.
    FloatTween Recorded(float from, float to, float duration)
    {
        FloatTween tween{};
        tween.set_startValue(from);
        tween.set_targetValue(to);
        tween.set_duration(duration);
        tween.AddOnChangedCallback(System::Action<float>::FromLambda([this](float value) { m_Values.push_back(value); }));
        return tween;
    }

    FakeLoopClock m_Clock;
    LoopTestManagers m_Managers;
    Ref<RecordingElement> m_Host;
    std::vector<float> m_Values;
};

TEST_F(TweenDriverTest, StepsApplyTheProgressThenTheEndOnceMoreWhenTheDurationIsReached)
{
    ASSERT_FLOAT_EQ(QuarnEngine::Time::get_deltaTime(), static_cast<float>(kStep));
    TweenDriver<FloatTween> driver;
    driver.Bind(Ref<QuarnEngine::MonoBehaviour>(m_Host.Get()));
    // PlayTween runs the first step itself, before any frame passes. Elapsed times of 0.125, 0.25,
    // 0.375 and 0.5 over a duration of 0.5 give 0.25, 0.5, 0.75 and 1, and the end value is then
    // applied once more. Six frames are more than that needs, so a further value would show up
    // too.
    driver.PlayTween(Recorded(0.0f, 1.0f, 0.5f));
    for (int frame = 0; frame < 6; ++frame)
        Frame();
    EXPECT_EQ(m_Values, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    EXPECT_FALSE(driver.GetRunning()->MoveNext()) << "the routine has ended";

    // With the time scale at 0 only a tween in unscaled time moves.
    m_Managers.Time().SetTimeScale(0.0f);
    // The delta time of the current frame was worked out before the scale changed; a frame has to
    // pass for it to become 0.
    Frame();
    for (bool unscaled : {false, true})
    {
        SCOPED_TRACE(unscaled);
        m_Values.clear();
        FloatTween tween = Recorded(0.0f, 1.0f, 0.5f);
        tween.set_ignoreTimeScale(unscaled);
        driver.PlayTween(tween);
        Frame();
        // A scaled tween still steps and still calls back, but with no time added its progress
        // stays at 0. In unscaled time the same two steps reach 0.25 and 0.5.
        EXPECT_EQ(m_Values, unscaled ? (std::vector<float>{0.25f, 0.5f}) : (std::vector<float>{0.0f, 0.0f}));
    }
    // The first row's tween was stopped by the second PlayTween; the second's is still running and
    // is cancelled before time moves again.
    driver.CancelTween();
    m_Managers.Time().SetTimeScale(1.0f);
}

TEST_F(TweenDriverTest, PlayingAgainStopsTheRunningTweenWhenOneIsRunning)
{
    TweenDriver<FloatTween> driver;
    driver.Bind(Ref<QuarnEngine::MonoBehaviour>(m_Host.Get()));
    driver.PlayTween(Recorded(0.0f, 1.0f, 0.5f));
    // The first tween has already applied its 0.25 and gets no further step and no end value. The
    // second has half its duration behind it after one step of 0.125 over 0.25, so it gives 15,
    // then 20, then 20 again as the end.
    driver.PlayTween(Recorded(10.0f, 20.0f, 0.25f));
    Frame();
    Frame();
    EXPECT_EQ(m_Values, (std::vector<float>{0.25f, 15.0f, 20.0f, 20.0f}));
    // Adds the fifth value through its immediate first step. Cancelling does not jump to the end
    // value, so the frame after it adds nothing.
    driver.PlayTween(Recorded(0.0f, 1.0f, 0.5f));
    driver.CancelTween();
    Frame();
    EXPECT_EQ(m_Values.size(), 5u) << "only the first step of the cancelled tween ran";
}

TEST_F(TweenDriverTest, TweenEndsAtOnceWhenTheHostCannotRunIt)
{
    struct Case
    {
        const char* name;
        bool inactiveHost;
        bool missingHost;
        bool missingTarget;
        std::vector<float> expected;
        int warnings;
    };
    // An inactive host cannot run a coroutine, so the end value 4 is applied directly with no
    // steps between. Without a host nothing is applied and one warning is logged. Without a
    // callback the tween has no target, and its routine finishes on the first step.
    const Case cases[] = {
        {"inactive host: the end value at once", true, false, false, {4.0f}, 0},
        {"no host: a warning", false, true, false, {}, 1},
        {"no target: the first step ends it", false, false, true, {}, 0},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        m_Values.clear();
        m_Log.Clear();
        Ref<RecordingElement> host = Host(row.name);
        if (row.inactiveHost)
            host->get_gameObject()->SetActive(false);
        TweenDriver<FloatTween> driver;
        if (!row.missingHost)
            driver.Bind(Ref<QuarnEngine::MonoBehaviour>(host.Get()));
        FloatTween tween = row.missingTarget ? FloatTween{} : Recorded(2.0f, 4.0f, 0.5f);
        // The empty tween would otherwise have a duration of 0 and end at once for that reason;
        // with 0.5 only the missing target can end it.
        tween.set_duration(0.5f);
        driver.PlayTween(tween);
        EXPECT_EQ(m_Values, row.expected);
        Frame();
        Frame();
        EXPECT_EQ(m_Values, row.expected) << "nothing runs later";
        int warnings = 0;
        for (LogType type : m_Log.GetConsoleTypes())
            warnings += type == LogType::Warning ? 1 : 0;
        EXPECT_EQ(warnings, row.warnings);
        if (row.missingTarget)
        {
            // Asked only in this row, where a routine was started: it is already finished even
            // though its duration had not passed.
            EXPECT_FALSE(driver.GetRunning()->MoveNext());
        }
    }
}

TEST(ColorTween, ValueKeepsTheChannelsTheModeLeavesWhenTheProgressIsApplied)
{
    struct Case
    {
        ColorTweenMode mode;
        float progress;
        Color expected;
    };
    // The start is opaque red and the target transparent green. Alpha mode at half way moves only
    // the alpha, from 1 to 0.5; RGB mode mixes the colours and keeps the start's alpha of 1.
    // Progress is held to 0 through 1, so 1.5 gives the target and -1 the start.
    const Case cases[] = {
        {ColorTweenMode::Alpha, 0.5f, {1.0f, 0.0f, 0.0f, 0.5f}},
        {ColorTweenMode::RGB, 0.5f, {0.5f, 0.5f, 0.0f, 1.0f}},
        {ColorTweenMode::All, 1.5f, {0.0f, 1.0f, 0.0f, 0.0f}},
        {ColorTweenMode::All, -1.0f, {1.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(static_cast<int>(row.mode));
        SCOPED_TRACE(row.progress);
        std::vector<Color> first;
        std::vector<Color> second;
        ColorTween tween{};
        tween.set_startColor({1.0f, 0.0f, 0.0f, 1.0f});
        tween.set_targetColor({0.0f, 1.0f, 0.0f, 0.0f});
        tween.set_tweenMode(row.mode);
        tween.AddOnChangedCallback(System::Action<Color>::FromLambda([&first](Color c) { first.push_back(c); }));
        // A second callback must join the first and not replace it; both receive the same value
        // once.
        tween.AddOnChangedCallback(System::Action<Color>::FromLambda([&second](Color c) { second.push_back(c); }));
        tween.TweenValue(row.progress);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_TRUE(first[0] == row.expected) << first[0].r << " " << first[0].g << " " << first[0].b << " " << first[0].a;
        EXPECT_TRUE(second[0] == row.expected);
    }
    std::vector<float> values;
    FloatTween floats{};
    floats.set_startValue(2.0f);
    floats.set_targetValue(4.0f);
    floats.AddOnChangedCallback(System::Action<float>::FromLambda([&values](float v) { values.push_back(v); }));
    // A quarter of the way from 2 to 4 is 2.5.
    floats.TweenValue(0.25f);
    EXPECT_EQ(values, (std::vector<float>{2.5f}));
}

// SetAndMarkDirty asks no more of its owner than a SetDirty method, so a plain counter will do in
// place of a layout component.
struct CountingGroup
{
    int dirty = 0;
    void SetDirty() { ++dirty; }
};

TEST(SetIfChanged, StoresOnlyADifferentValueWhenCalled)
{
    int32_t number = 3;
    EXPECT_FALSE(QuarnEngine::UI::SetIfChanged(number, 3));
    EXPECT_TRUE(QuarnEngine::UI::SetIfChanged(number, 4));
    EXPECT_EQ(number, 4);

    Ref<System::String> text;
    EXPECT_FALSE(QuarnEngine::UI::SetIfChanged(text, Ref<System::String>())) << "null and null";
    EXPECT_TRUE(QuarnEngine::UI::SetIfChanged(text, System::String::FromUtf8("a")));
    // Keeps hold of the first string object. The next call passes an equal but separate string,
    // and comparing identities afterwards shows that the stored one was not swapped for it.
    Ref<System::String> stored = text;
    EXPECT_FALSE(QuarnEngine::UI::SetIfChanged(text, System::String::FromUtf8("a"))) << "equal by the object's own equality";
    EXPECT_EQ(text.GetObject(), stored.GetObject());
    EXPECT_TRUE(QuarnEngine::UI::SetIfChanged(text, Ref<System::String>()));
    EXPECT_TRUE(text.IsNull());

    ColorBlock colors = ColorBlock::get_defaultColorBlock();
    EXPECT_FALSE(QuarnEngine::UI::SetIfChanged(colors, ColorBlock::get_defaultColorBlock()));
    ColorBlock brighter = colors;
    brighter.set_colorMultiplier(2.0f);
    EXPECT_TRUE(QuarnEngine::UI::SetIfChanged(colors, brighter));

    CountingGroup group;
    float spacing = 1.0f;
    // The first call passes the value already held and must not mark; only the second, from 1 to
    // 2, does, which makes the count 1.
    QuarnEngine::UI::SetAndMarkDirty(group, spacing, 1.0f);
    QuarnEngine::UI::SetAndMarkDirty(group, spacing, 2.0f);
    EXPECT_EQ(group.dirty, 1);
    EXPECT_EQ(spacing, 2.0f);

    Color color{0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_FALSE(QuarnEngine::UI::PropertySet::SetColor(color, {0.5f, 0.5f, 0.5f, 1.0f}));
    // A difference in alpha alone is enough to count as a change.
    EXPECT_TRUE(QuarnEngine::UI::PropertySet::SetColor(color, {0.5f, 0.5f, 0.5f, 0.75f}));
    EXPECT_EQ(color.a, 0.75f);
}

TEST_F(TweenDriverTest, GetOrAddFindsTheComponentAndAddsOneWhenNoneIsThere)
{
    Ref<QuarnEngine::GameObject> gameObject = m_Host->get_gameObject();
    EXPECT_EQ(QuarnEngine::UI::GetOrAdd<RecordingElement>(gameObject).GetObject(), m_Host.GetObject());
    Ref<QuarnEngine::GameObject> bare = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Bare"));
    Ref<RecordingElement> added = QuarnEngine::UI::GetOrAdd<RecordingElement>(bare);
    ASSERT_TRUE(added);
    // Asking twice must return the component added the first time; a new one on each call would
    // have a different identity.
    EXPECT_EQ(QuarnEngine::UI::GetOrAdd<RecordingElement>(bare).GetObject(), added.GetObject());
}
} // namespace UITweenTests
