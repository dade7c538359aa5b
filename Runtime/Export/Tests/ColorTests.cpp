// QuarnEngine.Color and Color32 from script code (the linear conversion through Mathf's native).
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/PropertyAttributes.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <limits>

namespace ColorTests
{
using QuarnEngine::Color;
using QuarnEngine::Color32;
// A NaN is unequal to itself under the language's own float comparison, which is why it gets its
// own row in the conversion and equality tables.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Checks the channels one by one, so a failure shows which of them differs.
void ExpectBytes(Color32 actual, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    EXPECT_EQ(actual.r, r);
    EXPECT_EQ(actual.g, g);
    EXPECT_EQ(actual.b, b);
    EXPECT_EQ(actual.a, a);
}

TEST(Color, Color32ConversionClampsAndTruncatesWhenNarrowing)
{
    struct Case
    {
        Color in;
        Color32 out;
    };
    // Values are limited to 0..1, multiplied by 255 and cut off, not rounded: 0.5 gives 127.5 and
    // becomes 127, 0.999 gives 254.745 and becomes 254, and 1.5 is limited to 1 and becomes 255.
    const Case cases[] = {
        {{1.5f, -0.2f, 0.5f, 1}, {255, 0, 127, 255}},
        {{0.999f, 1, 0, 0.004f}, {254, 255, 0, 1}},
        {{kNaN, 0.2f, 0.4f, 0.6f}, {0, 51, 102, 153}}, // NaN has no integer value: 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in.r << "," << c.in.g << "," << c.in.b << "," << c.in.a);
        ExpectBytes(Color32::op_Implicit(c.in), c.out.r, c.out.g, c.out.b, c.out.a);
    }
    // The way back divides by 255, so 51 becomes 0.2 and 102 becomes 0.4, close enough to pass the
    // exact Equals.
    const Color widened = Color32::op_Implicit(Color32{255, 0, 51, 102});
    EXPECT_TRUE(widened.Equals(Color{1, 0, 0.2f, 0.4f}));

    struct LerpCase
    {
        float t;
        uint8_t expected;
    };
    // The factor is limited to 0..1, so -1 acts as 0 and 2 as 1. Halfway gives 127.5, stored as
    // 127.
    const LerpCase lerps[] = {{-1, 0}, {0, 0}, {0.5f, 127}, {1, 255}, {2, 255}};
    for (const LerpCase& c : lerps)
    {
        SCOPED_TRACE(c.t);
        // The sum is what gets cut off, not the scaled difference. In the downward case below, 255
        // - 63.75 = 191.25 is stored as 191; cutting 63.75 to 63 first would give 192.
        const Color32 mixed = Color32::Lerp(Color32{0, 0, 0, 0}, Color32{255, 255, 255, 255}, c.t);
        ExpectBytes(mixed, c.expected, c.expected, c.expected, c.expected);
    }
    // Downwards: the integer difference is negative, the blend truncates toward zero.
    ExpectBytes(Color32::Lerp(Color32{200, 10, 0, 255}, Color32{100, 20, 0, 0}, 0.25f), 175, 12, 0, 191);
}

TEST(Color, EqualityIsTolerantWhileEqualsIsExactWhenComponentsDiffer)
{
    struct Case
    {
        Color a;
        Color b;
        bool tolerant;
        bool exact;
    };
    // A difference of about 0.000001 passes ==, while 0.01 in alpha does not.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.500001f, 0.5f, 1}, true, false},
        {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.99f}, false, false}, // alpha counts
        {{kNaN, 0, 0, 1}, {kNaN, 0, 0, 1}, false, true},                  // NaN Equals itself, never ==
        {{0, 0, 0, 1}, {-0.0f, 0, 0, 1}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.b.r << "," << c.b.g << "," << c.b.b << "," << c.b.a);
        EXPECT_EQ(c.a == c.b, c.tolerant);
        // The two operators must stay opposites, also for NaN, where == is false and != is true.
        EXPECT_EQ(c.a != c.b, !c.tolerant);
        EXPECT_EQ(c.a.Equals(c.b), c.exact);
    }
    EXPECT_EQ((Color{1, 2, 3, 4}).GetHashCode(), (QuarnEngine::Vector4{1, 2, 3, 4}).GetHashCode());
    EXPECT_TRUE((Color{1, 2, 3, 4}).Equals(ScriptRuntime::Box(Color{1, 2, 3, 4})));
    // A boxed value must also have the right type: a Vector4 with the same four numbers is not
    // equal, although its hash code is the same.
    EXPECT_FALSE((Color{1, 2, 3, 4}).Equals(ScriptRuntime::Box(QuarnEngine::Vector4{1, 2, 3, 4})));
    ScriptRuntime::DrainDeferredReleases();
}

TEST(Color, ArithmeticAndPropertiesGiveKnownValuesWhenApplied)
{
    Color made;
    // The constructor with three arguments sets alpha to 1.
    made.Ctor(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(made.a, 1.0f);
    EXPECT_TRUE((Color{0.1f, 0.2f, 0.3f, 0.5f} + Color{0.1f, 0.1f, 0.1f, 0.5f}).Equals(Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_TRUE((Color{1, 2, 3, 4} * Color{2, 2, 2, 0.5f}).Equals(Color{2, 4, 6, 2}));
    EXPECT_TRUE((Color{1, 2, 3, 4} * 2.0f).Equals(Color{2, 4, 6, 8}));
    EXPECT_TRUE((Color{1, 2, 3, 4} / 2.0f).Equals(Color{0.5f, 1, 1.5f, 2}));
    // Scales the three colour channels and leaves alpha at 4.
    EXPECT_TRUE((Color{1, 2, 3, 4}).ScaledRGB(2).Equals(Color{2, 4, 6, 4}));
    EXPECT_TRUE(Color::Lerp(Color::get_black(), Color::get_white(), 2).Equals(Color::get_white()));
    EXPECT_TRUE(Color::Lerp(Color::get_clear(), Color::get_white(), 0.5f).Equals(Color{0.5f, 0.5f, 0.5f, 0.5f}));
    // Alpha is 9 here and must not count towards the maximum.
    EXPECT_EQ((Color{0.1f, 0.2f, 0.3f, 9}).get_maxColorComponent(), 0.3f);
    EXPECT_TRUE((Color{1, 1, 1, 0.5f}).get_linear().Equals(Color{1, 1, 1, 0.5f}));
    // Red sits at the end of the curve's straight part, where the conversion is a plain division
    // by 12.92. Green lies on the curved part, and alpha passes through unchanged.
    const Color linear = (Color{0.04045f, 0.5f, 2, 0.25f}).get_linear();
    EXPECT_FLOAT_EQ(linear.r, 0.04045f / 12.92f);
    EXPECT_FLOAT_EQ(linear.g, QuarnEngine::Mathf::GammaToLinearSpace(0.5f));
    EXPECT_EQ(linear.a, 0.25f);
    EXPECT_TRUE(Color::get_yellow().Equals(Color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1}));
    EXPECT_TRUE(Color::op_Implicit(QuarnEngine::Vector4{1, 2, 3, 4}).Equals(Color{1, 2, 3, 4}));
}

TEST(ColorFieldUsageAttribute, ConstructorSetsTheDefaultsThenTheArgumentWhenConstructed)
{
    // The one argument sets alphaShown; the other fields keep the defaults checked below.
    auto attribute = ScriptRuntime::New<QuarnEngine::ColorFieldUsageAttribute>(false);
    EXPECT_FALSE(attribute->alphaShown);
    EXPECT_FALSE(attribute->highDynamicRange);
    EXPECT_EQ(attribute->brightnessMax, 8.0f);
    EXPECT_EQ(attribute->exposureMin, 0.125f);
    EXPECT_EQ(attribute->exposureMax, 3.0f);
    auto range = ScriptRuntime::New<QuarnEngine::RangeAttribute>(0.2f, 5.0f);
    EXPECT_EQ(range->min, 0.2f);
    EXPECT_EQ(range->max, 5.0f);
    ScriptRuntime::DrainDeferredReleases();
}
} // namespace ColorTests
