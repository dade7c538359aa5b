/*
 * Fills gradients through their setters or by writing fields directly, then checks the stored keys
 * and the colours evaluated from them. Colour and alpha keys have separate counts and times but
 * share the m_Keys entries, colour in r, g, b and alpha in a. Times are stored as 16-bit integers
 * where 65535 means 1.0, and that rounding shows up in the expected bytes. Mode 0 blends between
 * keys, while mode 1 holds one key's colour over an interval.
 */
#include "Runtime/Math/Gradient.h"

#include "Runtime/Math/GradientEvaluation.h"

#include <gtest/gtest.h>

namespace GradientTests
{
// The evaluator handles four times per call and fills four outputs, so the one time is repeated in
// all lanes and the first result is returned.
ColorRGBA32 ColorAt(const Gradient& gradient, float t)
{
    ColorRGBA32 out[4];
    EvaluateGradient4(gradient, Vector4f(t), out);
    return out[0];
}

TEST(Gradient, DefaultIsWhiteWithTwoKeysOfEachKind)
{
    const Gradient gradient;
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.m_ColorKeyTimes[1], 65535);
    EXPECT_EQ(gradient.m_Mode, 0);
    for (float t : {0.0f, 0.3f, 1.0f})
        EXPECT_EQ(ColorAt(gradient, t), ColorRGBA32(255, 255, 255, 255));
}

TEST(Gradient, KeyTimesRoundAndClamp)
{
    struct Case
    {
        float time;
        uint16_t stored;
    };
    // 0.5 * 65535 = 32767.5 is stored as 32768, and 0.25 * 65535 = 16383.75 as 16384. Times
    // outside [0, 1] are clamped before they can wrap around in 16 bits.
    const Case cases[] = {{1.2f, 65535}, {-0.5f, 0}, {0.5f, 32768}, {1.0f, 65535}, {0.0f, 0}, {0.25f, 16384}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(Gradient::TimeToKeyTime(c.time), c.stored);
    }
}

TEST(Gradient, SetColorKeysSortsAndKeepsAtMostEight)
{
    GradientColorKey keys[10];
    for (int i = 0; i < 10; ++i)
        keys[i] = GradientColorKey{ColorRGBAf(i / 10.0f, 0, 0, 0.25f), 0.9f - i * 0.1f};  // descending times
    Gradient gradient;
    // The cut to eight happens in input order, before sorting. The last two keys, at times 0.1 and
    // 0.0, are dropped although they are the earliest.
    gradient.SetColorKeys(keys, 10);
    ASSERT_EQ(gradient.m_NumColorKeys, 8);
    // The first eight keys (times 0.9 .. 0.2) survive, stored ascending.
    EXPECT_EQ(gradient.m_ColorKeyTimes[0], Gradient::TimeToKeyTime(0.2f));
    // Red rises as time falls, so the earliest surviving key is input 7, with red 0.7 at time 0.2.
    EXPECT_FLOAT_EQ(gradient.m_Keys[0].r, 0.7f);
    EXPECT_EQ(gradient.m_ColorKeyTimes[7], Gradient::TimeToKeyTime(0.9f));
    EXPECT_FLOAT_EQ(gradient.m_Keys[7].r, 0.0f);
    for (int i = 1; i < 8; ++i)
        EXPECT_LE(gradient.m_ColorKeyTimes[i - 1], gradient.m_ColorKeyTimes[i]);
    // Colour keys never touch alpha.
    EXPECT_EQ(gradient.m_Keys[0].a, 1.0f);
}

TEST(Gradient, SetKeysWithOneKeyMakesTwoEqualKeys)
{
    Gradient gradient;
    const GradientColorKey color{ColorRGBAf(0.2f, 0.4f, 0.6f, 0.0f), 0.5f};
    // A lone key loses its own time: 0.5 is replaced by copies at both ends, which gives a
    // constant colour.
    gradient.SetColorKeys(&color, 1);
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_ColorKeyTimes[0], 0);
    EXPECT_EQ(gradient.m_ColorKeyTimes[1], 65535);
    EXPECT_EQ(gradient.m_Keys[1].g, 0.4f);

    const GradientAlphaKey alpha{0.25f, 0.7f};
    gradient.SetAlphaKeys(&alpha, 1);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.m_Keys[1].a, 0.25f);
    EXPECT_EQ(gradient.m_AlphaKeyTimes[1], 65535);

    gradient.SetColorKeys(nullptr, 0);  // entry 0 keeps its colour
    EXPECT_EQ(gradient.m_Keys[0].b, 0.6f);
    EXPECT_EQ(gradient.m_Keys[1].b, 0.6f);
}

TEST(Gradient, ValidateRepairsCountsBelowTwo)
{
    Gradient gradient;
    gradient.m_NumColorKeys = 0;
    gradient.m_NumAlphaKeys = 1;
    gradient.m_Keys[0] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    // This stale time must go back to 0 when the count is repaired, so that the two keys span the
    // full range.
    gradient.m_ColorKeyTimes[0] = 500;
    gradient.ValidateColorKeys();
    gradient.ValidateAlphaKeys();
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.m_ColorKeyTimes[0], 0);
    // After both repairs, entry 1 matches entry 0 in colour and alpha.
    EXPECT_EQ(gradient.m_Keys[1], ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(Gradient, EqualityIgnoresEntriesBeyondKeyCounts)
{
    Gradient a, b;
    // Both counts are 2 by default, so entry 5 is unused and must not affect equality.
    b.m_Keys[5] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    b.m_ColorKeyTimes[5] = 77;
    EXPECT_TRUE(a == b);
    b.m_Keys[1].a = 0.5f;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_Mode = 1;
    EXPECT_FALSE(a == b);
}

TEST(Gradient, BlendEvaluatesAtAndBetweenKeys)
{
    Gradient gradient;
    const GradientColorKey colors[] = {{ColorRGBAf(1, 0, 0), 0.0f}, {ColorRGBAf(0, 0, 1), 0.5f}, {ColorRGBAf(0, 1, 0), 1.0f}};
    const GradientAlphaKey alphas[] = {{1.0f, 0.25f}, {0.0f, 0.75f}};
    gradient.SetColorKeys(colors, 3);
    gradient.SetAlphaKeys(alphas, 2);
    struct Case
    {
        float time;
        ColorRGBA32 color;
    };
    // Key times are 0, 32768 and 65535 (0.5 rounds up), alpha 16384 and 49151.
    const Case cases[] = {
        {0.0f, {255, 0, 0, 255}},    // at a key; before the first alpha key alpha clamps
        {0.5f, {0, 0, 255, 128}},    // u = 32767.5 just before the blue key: f = 0.99998
        {0.75f, {0, 127, 128, 0}},   // f = 16383.25 / 32767, just under half; at the last alpha key
        {1.0f, {0, 255, 0, 0}},
        {0.25f, {128, 0, 127, 255}},
        {-1.0f, {255, 0, 0, 255}},  // outside [0, 1] clamps to the key range
        {2.0f, {0, 255, 0, 0}},
    };
    // At 0.25, u = 16383.75 and f = 16383.75 / 32768, just under half. Red is 127.502 and rounds
    // to 128, while blue is 127.498 and rounds to 127. Alpha is still 255 because u lies just
    // before the first alpha key at 16384.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(ColorAt(gradient, c.time), c.color);
    }
}

TEST(Gradient, FixedModeHoldsKeyColourUpToKeyTime)
{
    Gradient gradient;
    const GradientColorKey colors[] = {{ColorRGBAf(1, 0, 0), 0.0f}, {ColorRGBAf(0, 0, 1), 0.5f}, {ColorRGBAf(0, 1, 0), 1.0f}};
    gradient.SetColorKeys(colors, 3);
    gradient.m_Mode = 1;
    EXPECT_EQ(ColorAt(gradient, 0.0f), ColorRGBA32(255, 0, 0, 255));
    // In this mode a time takes the colour of the next key at or after it. 0.1 already shows the
    // blue key at 0.5, and red appears only at its own time 0.
    EXPECT_EQ(ColorAt(gradient, 0.1f), ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(ColorAt(gradient, 0.5f), ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(ColorAt(gradient, 0.51f), ColorRGBA32(0, 255, 0, 255));
}

TEST(Gradient, EvaluatesFourTimesIndependently)
{
    Gradient gradient;
    const GradientColorKey colors[] = {{ColorRGBAf(0, 0, 0), 0.0f}, {ColorRGBAf(1, 1, 1), 1.0f}};
    gradient.SetColorKeys(colors, 2);
    ColorRGBA32 out[4];
    // Four different times catch lanes that get mixed up. For the grey ramp, 0.5 * 255 = 127.5
    // gives 128 and 0.2 * 255 gives 51.
    EvaluateGradient4(gradient, Vector4f(0.0f, 1.0f, 0.5f, 0.2f), out);
    EXPECT_EQ(out[0].r, 0);
    EXPECT_EQ(out[1].r, 255);
    EXPECT_EQ(out[2].r, 128);
    EXPECT_EQ(out[3].r, 51);
}
} // namespace GradientTests
