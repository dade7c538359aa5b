// The feature modules' value types that stand alone: their layouts as the natives copy them (the
// registered field offsets, which are the C++ offsets after the 16-byte box header), and the members
// that work on the fields: the tweens and the timeline ticks.
#include "ScriptAPI/Core/FeatureValueTypes/TimelineValueTypes.h"
#include "ScriptAPI/Core/FeatureValueTypes/UIValueTypes.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace FeatureValueTypeTests
{
using namespace QuarnEngine;
using ScriptRuntime::Ref;

class FeatureValueTypeTest : public testing::Test
{
protected:
    void TearDown() override { ScriptRuntime::DrainDeferredReleases(); }
};

TEST_F(FeatureValueTypeTest, FieldsSitAtTheLayoutsOffsetsWhenRegistered)
{
    struct Row
    {
        ScriptRuntime::Class* cls;
        const char* field;
        int32_t offset; // in the value, as the natives see it
    };
    const Row rows[] = {
        {ScriptRuntime::ClassOf<UI::ColorBlock>(), "m_NormalColor", 0},
        {ScriptRuntime::ClassOf<UI::ColorBlock>(), "m_HighlightedColor", 16},
        {ScriptRuntime::ClassOf<UI::ColorBlock>(), "m_PressedColor", 32},
        {ScriptRuntime::ClassOf<UI::ColorBlock>(), "m_SelectedColor", 48},
        {ScriptRuntime::ClassOf<UI::ColorBlock>(), "m_DisabledColor", 64},
        {ScriptRuntime::ClassOf<UI::ColorBlock>(), "m_ColorMultiplier", 80},
        {ScriptRuntime::ClassOf<UI::ColorBlock>(), "m_FadeDuration", 84},
        {ScriptRuntime::ClassOf<UI::ColorTween>(), "m_Target", 0},
        {ScriptRuntime::ClassOf<UI::ColorTween>(), "m_StartColor", 8},
        {ScriptRuntime::ClassOf<UI::ColorTween>(), "m_TargetColor", 24},
        {ScriptRuntime::ClassOf<UI::ColorTween>(), "m_TweenMode", 40},
        {ScriptRuntime::ClassOf<UI::ColorTween>(), "m_Duration", 44},
        {ScriptRuntime::ClassOf<UI::ColorTween>(), "m_IgnoreTimeScale", 48},
        {ScriptRuntime::ClassOf<UI::FloatTween>(), "m_Target", 0},
        {ScriptRuntime::ClassOf<UI::FloatTween>(), "m_StartValue", 8},
        {ScriptRuntime::ClassOf<UI::FloatTween>(), "m_TargetValue", 12},
        {ScriptRuntime::ClassOf<UI::FloatTween>(), "m_Duration", 16},
        {ScriptRuntime::ClassOf<UI::FloatTween>(), "m_IgnoreTimeScale", 20},
        {ScriptRuntime::ClassOf<Timeline::TimelineTicks>(), "m_Count", 0},
    };
    for (const Row& row : rows)
    {
        ASSERT_NE(row.cls, nullptr);
        SCOPED_TRACE(std::string(row.cls->GetName()) + "." + row.field);
        const ScriptRuntime::Field* field = row.cls->FindField(row.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetOffset(), row.offset + 16);
    }

    struct Size
    {
        ScriptRuntime::Class* cls;
        int32_t bytes;
    };
    const Size sizes[] = {
        {ScriptRuntime::ClassOf<UI::ColorBlock>(), 88},
        {ScriptRuntime::ClassOf<UI::ColorTween>(), 56},  {ScriptRuntime::ClassOf<UI::FloatTween>(), 24},
        {ScriptRuntime::ClassOf<Timeline::TimelineTicks>(), 8},
    };
    for (const Size& size : sizes)
    {
        SCOPED_TRACE(size.cls->GetName());
        EXPECT_TRUE(size.cls->IsValueType());
        EXPECT_EQ(size.cls->GetInstanceSize(), size.bytes + 16);
    }
}

TEST_F(FeatureValueTypeTest, ColorBlockDefaultsAndEqualityFollowTheColoursWhenCompared)
{
    UI::ColorBlock block = UI::ColorBlock::get_defaultColorBlock();
    EXPECT_EQ(block.get_normalColor().r, 1.0f);
    EXPECT_FLOAT_EQ(block.get_highlightedColor().g, 0.9607843f);
    EXPECT_FLOAT_EQ(block.get_pressedColor().b, 0.78431374f);
    EXPECT_FLOAT_EQ(block.get_disabledColor().a, 0.5019608f);
    EXPECT_EQ(block.get_colorMultiplier(), 1.0f);
    EXPECT_EQ(block.get_fadeDuration(), 0.1f);

    UI::ColorBlock same = UI::ColorBlock::get_defaultColorBlock();
    EXPECT_TRUE(UI::ColorBlock::op_Equality(block, same));
    EXPECT_EQ(block.GetHashCode(), same.GetHashCode());
    EXPECT_TRUE(block.Equals(ScriptRuntime::Box(same)));

    same.set_fadeDuration(0.2f);
    EXPECT_TRUE(UI::ColorBlock::op_Inequality(block, same));
    same = block;
    same.set_pressedColor(Color{0, 0, 0, 1});
    EXPECT_FALSE(block.Equals(same));
    EXPECT_FALSE(block.Equals(ScriptRuntime::Box(Color{1, 1, 1, 1})));
}

TEST_F(FeatureValueTypeTest, TweensSendTheValueAtTheProgressOnlyWhenTheyHaveATarget)
{
    UI::ColorTween colorTween{};
    colorTween.set_startColor(Color{1, 0, 0, 1});
    colorTween.set_targetColor(Color{0, 1, 0, 0});
    EXPECT_FALSE(colorTween.ValidTarget());
    colorTween.TweenValue(0.5f); // nothing to send to: nothing happens

    std::vector<Color> first;
    std::vector<Color> second;
    colorTween.AddOnChangedCallback(System::Action<Color>::FromLambda([&](Color c) { first.push_back(c); }));
    colorTween.AddOnChangedCallback(System::Action<Color>::FromLambda([&](Color c) { second.push_back(c); }));
    EXPECT_TRUE(colorTween.ValidTarget());

    struct Case
    {
        UI::ColorTweenMode mode;
        float progress;
        Color expected;
    };
    const Case cases[] = {
        {UI::ColorTweenMode::Alpha, 0.5f, {1, 0, 0, 0.5f}},
        {UI::ColorTweenMode::RGB, 0.5f, {0.5f, 0.5f, 0, 1}},
        {UI::ColorTweenMode::All, 1.5f, {0, 1, 0, 0}},
        {UI::ColorTweenMode::All, -1.0f, {1, 0, 0, 1}},
        {static_cast<UI::ColorTweenMode>(7), 0.5f, {0.5f, 0.5f, 0, 0.5f}}, // other modes change all four
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        colorTween.set_tweenMode(c.mode);
        first.clear();
        second.clear();
        colorTween.TweenValue(c.progress);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_TRUE(first[0].Equals(c.expected));
    }

    // A copy shares the event: one callback added through the copy reaches the original's sends too.
    UI::ColorTween copy = colorTween;
    int copyCalls = 0;
    copy.AddOnChangedCallback(System::Action<Color>::FromLambda([&](Color) { ++copyCalls; }));
    colorTween.TweenValue(0.0f);
    EXPECT_EQ(copyCalls, 1);

    UI::FloatTween floatTween{};
    floatTween.set_startValue(2.0f);
    floatTween.set_targetValue(4.0f);
    floatTween.set_duration(0.3f);
    floatTween.set_ignoreTimeScale(true);
    EXPECT_FALSE(floatTween.ValidTarget());
    std::vector<float> values;
    floatTween.AddOnChangedCallback(System::Action<float>::FromLambda([&](float v) { values.push_back(v); }));
    floatTween.TweenValue(0.25f);
    floatTween.TweenValue(2.0f);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], 2.5f);
    EXPECT_EQ(values[1], 4.0f);
    EXPECT_EQ(floatTween.GetDuration(), 0.3f);
    EXPECT_TRUE(floatTween.GetIgnoreTimescale());
}

TEST_F(FeatureValueTypeTest, TimelineTicksStepByOneAndCompareByCountWhenBuilt)
{
    Timeline::TimelineTicks ticks{};
    ticks.Ctor(41);
    EXPECT_EQ(ticks.get_previous().m_Count, 40);
    EXPECT_EQ(ticks.get_next().m_Count, 42);
    EXPECT_TRUE(ticks.get_next().get_previous().Equals(ticks));
    EXPECT_FALSE(ticks.Equals(ticks.get_next()));
    // The ends wrap as the script language's long arithmetic does, without a trap.
    Timeline::TimelineTicks last{std::numeric_limits<int64_t>::max()};
    EXPECT_EQ(last.get_next().m_Count, std::numeric_limits<int64_t>::min());
}
} // namespace FeatureValueTypeTests
