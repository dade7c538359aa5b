// The stored forms of the particle values and the value types inside them: streamed bytes equal
// after write-read-write, the converting reader over the values' own trees, old versions, and
// damaged streams.
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Modules/ParticleSystem/Tests/ParticleCurveTestSupport.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ParticleSystemValueTransferTestsDetail
{
// Turns the buffer into a plain vector, which gtest can compare and print.
std::vector<uint8_t> Bytes(const ByteBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

template <class T> ByteBuffer Streamed(T& value)
{
    ByteBuffer bytes(kMemTest);
    WriteValue(value, bytes);
    return bytes;
}

// Writes, reads into a fresh value, writes again: both streams must be equal, and the converting
// reader over the generated tree must give the same bytes too.
template <class T> void ExpectRoundTrips(T& value, const std::function<T()>& fresh)
{
    const ByteBuffer first = Streamed(value);
    T streamed = fresh();
    // Comparing the bytes alone would miss a reader that stops early at a field holding its
    // default, so the number of bytes consumed is checked too.
    EXPECT_EQ(ReadValue(streamed, first), first.size()) << "the read ends where the write ended";
    EXPECT_EQ(Bytes(Streamed(streamed)), Bytes(first)) << "streamed";
    TypeTree tree;
    GenerateValueTree(value, tree);
    // A second fresh value is used, so that nothing left by the streamed read can hide a field the
    // converting reader skipped.
    T safe = fresh();
    SafeReadValue(safe, tree, first);
    EXPECT_EQ(Bytes(Streamed(safe)), Bytes(first)) << "converting reader";
}

using ParticleCurveTestSupport::Key;

::Gradient ThreeKeyGradient()
{
    ::Gradient gradient;
    // Three colour keys against two alpha keys, with uneven times and the Fixed mode, so that
    // mixing up the two sets or losing the mode changes the result.
    const GradientColorKey colors[3] = {
        {ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.4f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    const GradientAlphaKey alphas[2] = {{0.25f, 0.0f}, {1.0f, 0.7f}};
    gradient.SetColorKeys(colors, 3);
    gradient.SetAlphaKeys(alphas, 2);
    gradient.m_Mode = static_cast<int32_t>(GradientMode::Fixed);
    return gradient;
}

// Version 1 of MinMaxCurve, as older data laid it out.
struct MinMaxCurveVersion1
{
    uint16_t minMaxState = 0;
    float scalar = 0.0f;
    float minScalar = 0.0f;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

    // Gives the name of the current type and not of this struct, so the stored tree passes for an
    // older MinMaxCurve.
    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The current type is at version 2, so the 1 in the stored tree is what calls for
        // conversion.
        transfer.SetVersion(1);
        transfer.Transfer(minMaxState, "minMaxState");
        // The state takes two bytes; padding to four puts scalar at byte 4, and the curves start
        // at byte 12.
        transfer.Align();
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(minScalar, "minScalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
    }
};

// Version 1 of Gradient: byte colour keys.
struct GradientVersion1
{
    ColorRGBA32 keys[8];
    // The first two times span the whole 16-bit range and the other six are zero, which agrees
    // with the key counts of 2 below.
    uint16_t colorTimes[8] = {0, 65535};
    uint16_t alphaTimes[8] = {0, 65535};
    int32_t mode = 0;
    uint8_t colorCount = 2;
    uint8_t alphaCount = 2;

    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The keys and times are stored as separately named fields and not as arrays, which puts
        // 24 fields ahead of the mode. The order of the three loops is the byte order of the old
        // data.
        static const char* const kKeys[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kC[] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kA[] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
        transfer.SetVersion(1);
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(keys[i], kKeys[i]);
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(colorTimes[i], kC[i]);
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(alphaTimes[i], kA[i]);
        transfer.Transfer(mode, "m_Mode");
        transfer.Transfer(colorCount, "m_NumColorKeys");
        transfer.Transfer(alphaCount, "m_NumAlphaKeys");
        // The two single-byte counts end two bytes short of a multiple of four; without the
        // padding, whatever follows the gradient would be read from the wrong place.
        transfer.Align();
    }
};

// Version 1 of MinMaxGradient: byte colours.
struct MinMaxGradientVersion1
{
    // State 2 is TwoColors, so both byte colours are in use and can be checked after conversion.
    uint16_t minMaxState = 2;
    ColorRGBA32 minColor{10, 20, 30, 40};
    ColorRGBA32 maxColor{255, 0, 51, 255};
    ::Gradient maxGradient;
    ::Gradient minGradient;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
    }
};

// Joins name and type for the root's direct children in stored order. It does not go down into
// them, so a curve appears as one entry.
std::vector<std::string> FieldNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(std::string(field.Name()) + ":" + field.Type());
    return names;
}
} // namespace ParticleSystemValueTransferTestsDetail

using namespace ParticleSystemValueTransferTestsDetail;

TEST(MinMaxCurveTransfer, EveryModeRoundTripsByteForByteWhenStreamed)
{
    struct Case
    {
        std::string name;
        std::function<void(MinMaxCurve&)> set;
    };
    const std::vector<Case> cases = {
        {"Constant", [](MinMaxCurve& v) { v.Reset(MinMaxCurveState::Constant, 3.5f); }},
        {"TwoConstants",
         [](MinMaxCurve& v) {
             v.Reset(MinMaxCurveState::TwoConstants, -1.0f);
             v.SetScalar(4.0f);
         }},
        {"Curve", [](MinMaxCurve& v) { v.Reset(MinMaxCurveState::Curve, 2.0f); }},
        {"TwoCurves with four keys",
         [](MinMaxCurve& v) {
             // Keys and wrap mode are edited first and the polynomial form is rebuilt after them,
             // with its result kept as the flag. In the other order the flag would describe the
             // old keys and could differ from the one the reader works out.
             v.Reset(MinMaxCurveState::TwoCurves, 0.5f);
             const Keyframe keys[4] = {Key(0, 1), Key(0.2f, 3, 1, 1), Key(0.7f, -1), Key(1, 0)};
             v.EditMaxCurve().Assign(keys, 4);
             v.EditMaxCurve().SetPreWrapMode(static_cast<int32_t>(CurveWrap::Repeat));
             v.SetPolynomialValid(v.RebuildOptimizedCurves());
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurve value;
        c.set(value);
        // The type is spelled out because a template argument cannot be deduced from a lambda
        // passed as a std::function.
        ExpectRoundTrips<MinMaxCurve>(value, [] { return MinMaxCurve(); });
        MinMaxCurve back;
        ReadValue(back, Streamed(value));
        EXPECT_EQ(back.GetState(), value.GetState());
        EXPECT_EQ(back.IsPolynomialValid(), value.IsPolynomialValid()) << "rebuilt on read";
        // Exact equality is intended: the same keys and scalars must evaluate to the same bits,
        // whether through the polynomial form or the plain curve.
        for (float t : {0.0f, 0.3f, 1.0f})
            EXPECT_EQ(back.Evaluate(t, 0.25f), value.Evaluate(t, 0.25f)) << t;
    }
}

TEST(MinMaxCurveTransfer, UnusedCurvesAreWrittenEmptyAndReadIntoTemporariesWhenTheModeIsConstant)
{
    MinMaxCurve holding;
    holding.Reset(MinMaxCurveState::TwoCurves, 3.0f);
    // Changing the state leaves the curves allocated, as the assertion confirms. The writer
    // therefore has real curves at hand that it must not write.
    holding.SetState(MinMaxCurveState::Constant);
    ASSERT_NE(holding.GetMaxCurve(), nullptr);
    MinMaxCurve plain;
    plain.Reset(MinMaxCurveState::Constant, 3.0f);
    const ByteBuffer bytes = Streamed(holding);
    EXPECT_EQ(Bytes(bytes), Bytes(Streamed(plain))) << "two empty curves";
    // state, padding, scalar, minScalar, then each empty curve: count, pre, post, rotation order.
    ASSERT_EQ(bytes.size(), 12u + 2u * 16u);
    int32_t emptyCurve[4];
    // Byte 12 is where the first curve begins: 2 for the state, 2 of padding and two floats of 4.
    // The size assertion before it ensures that these 16 bytes exist.
    std::memcpy(emptyCurve, bytes.data() + 12, sizeof(emptyCurve));
    EXPECT_EQ(emptyCurve[0], 0);
    EXPECT_EQ(emptyCurve[1], 2);
    EXPECT_EQ(emptyCurve[2], 2);
    EXPECT_EQ(emptyCurve[3], 4);

    MinMaxCurve reader;
    // The reader starts out with curves of its own. Reading the stored empty ones straight into
    // them would wipe the keys, so a copy is kept for comparison.
    reader.Reset(MinMaxCurveState::TwoCurves, 1.0f);
    const AnimationCurve ownMax = reader.GetMaxCurve()->curve;
    ReadValue(reader, bytes);
    EXPECT_EQ(reader.GetState(), MinMaxCurveState::Constant);
    EXPECT_EQ(reader.GetScalar(), 3.0f);
    EXPECT_EQ(reader.GetMaxCurve()->curve, ownMax) << "the value's own curves stay untouched";

    MinMaxCurve curveMode;
    curveMode.Reset(MinMaxCurveState::TwoCurves, 1.0f);
    // The min curve stays allocated in Curve mode too, but the bytes must match those of a value
    // that was set up as Curve directly.
    curveMode.SetState(MinMaxCurveState::Curve);
    MinMaxCurve curveOnly;
    curveOnly.Reset(MinMaxCurveState::Curve, 1.0f);
    EXPECT_EQ(Bytes(Streamed(curveMode)), Bytes(Streamed(curveOnly))) << "Curve writes the min curve empty";
}

TEST(MinMaxCurveTransfer, TypeTreeListsTheFieldsInOrderWhenGenerated)
{
    MinMaxCurve value;
    TypeTree tree;
    GenerateValueTree(value, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    EXPECT_EQ(FieldNames(tree), (std::vector<std::string>{"minMaxState:UInt16", "scalar:float", "minScalar:float",
                                                          "maxCurve:AnimationCurve", "minCurve:AnimationCurve"}));
    // Describing the layout must not change the value: generating a tree for a constant curve may
    // not leave it with curves allocated.
    EXPECT_EQ(value.GetMaxCurve(), nullptr) << "temporaries describe the unused curves";
    MinMaxGradient gradient;
    TypeTree gradientTree;
    GenerateValueTree(gradient, gradientTree);
    EXPECT_EQ(FieldNames(gradientTree),
              (std::vector<std::string>{"minMaxState:UInt16", "minColor:ColorRGBA", "maxColor:ColorRGBA",
                                        "maxGradient:Gradient", "minGradient:Gradient"}));
}

TEST(MinMaxCurveTransfer, OldVersionsConvertWhenReadThroughTheStoredLayout)
{
    struct Case
    {
        std::string name;
        MinMaxCurveState state;
        float minKey;
        float maxKey;
        float expectedMin;
        float expectedScalar;
    };
    // Version 1 kept two constants as the first key of each curve times the scalar: 0.5 * 2 = 1
    // and 3 * 2 = 6. The stored minScalar of 9 is ignored there, and curves without keys give 0.
    // In Constant mode both scalars carry over as stored, 9 and 2.
    const std::vector<Case> cases = {
        {"TwoConstants from the curves' first keys", MinMaxCurveState::TwoConstants, 0.5f, 3.0f, 1.0f, 6.0f},
        {"TwoConstants without keys", MinMaxCurveState::TwoConstants, -1.0f, -1.0f, 0.0f, 0.0f},
        {"Constant keeps its scalars", MinMaxCurveState::Constant, 0.5f, 3.0f, 9.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxCurveVersion1 old;
        old.minMaxState = static_cast<uint16_t>(c.state);
        old.scalar = 2.0f;
        old.minScalar = 9.0f;
        // A negative key value in the table means that the old curves stay empty.
        if (c.minKey >= 0.0f)
        {
            const Keyframe minKey = Key(0, c.minKey);
            const Keyframe maxKey = Key(0, c.maxKey);
            old.minCurve.Assign(&minKey, 1);
            old.maxCurve.Assign(&maxKey, 1);
        }
        MinMaxCurve value;
        ConvertThroughStoredLayout(old, value);
        EXPECT_EQ(value.GetState(), c.state);
        EXPECT_FLOAT_EQ(value.GetMinScalar(), c.expectedMin);
        EXPECT_FLOAT_EQ(value.GetScalar(), c.expectedScalar);
    }
}

TEST(GradientTransfer, VersionOneByteKeysBecomeFloatColorsWhenRead)
{
    GradientVersion1 old;
    old.keys[0] = ColorRGBA32(255, 128, 0, 255);
    old.keys[1] = ColorRGBA32(0, 0, 255, 51);
    ::Gradient gradient;
    ConvertThroughStoredLayout(old, gradient);
    // Bytes are divided by 255, so 128 becomes 128/255 and an alpha of 51 becomes 0.2.
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBAf(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(gradient.m_Keys[1], ColorRGBAf(0.0f, 0.0f, 1.0f, 0.2f));

    // The struct's own defaults serve as the stored data, among them the 51 that must turn into
    // 0.2.
    MinMaxGradientVersion1 oldValue;
    MinMaxGradient value;
    ConvertThroughStoredLayout(oldValue, value);
    EXPECT_EQ(value.GetMode(), MinMaxGradientState::TwoColors);
    EXPECT_EQ(value.GetMinColor(), ColorRGBAf(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f));
    EXPECT_EQ(value.GetMaxColor(), ColorRGBAf(1.0f, 0.0f, 0.2f, 1.0f));
}

TEST(GradientTransfer, StreamedGradientIs168BytesAndRoundTripsWhenWritten)
{
    ::Gradient gradient = ThreeKeyGradient();
    const ByteBuffer bytes = Streamed(gradient);
    // Eight float colours take 8 * 16 = 128 bytes and sixteen 16-bit times take 32, which leaves 8
    // for the mode, the key counts and padding.
    EXPECT_EQ(bytes.size(), 168u);
    ExpectRoundTrips<::Gradient>(gradient, [] { return ::Gradient(); });
    ::Gradient back;
    ReadValue(back, bytes);
    EXPECT_EQ(back, gradient);
}

TEST(MinMaxGradientTransfer, EveryModeRoundTripsByteForByteWhenStreamed)
{
    for (MinMaxGradientState mode : {MinMaxGradientState::Color, MinMaxGradientState::Gradient,
                                     MinMaxGradientState::TwoColors, MinMaxGradientState::TwoGradients,
                                     MinMaxGradientState::RandomColor})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        MinMaxGradient value;
        value.SetMode(mode);
        value.SetMinColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
        value.SetMaxColor(ColorRGBAf(0.9f, 0.8f, 0.7f, 0.6f));
        // Modes without a gradient return null here. The check keeps them that way, as
        // EnsureMaxGradient has to supply a gradient to assign to.
        if (value.GetMaxGradient() != nullptr)
            value.EnsureMaxGradient() = ThreeKeyGradient();
        ExpectRoundTrips<MinMaxGradient>(value, [] { return MinMaxGradient(); });
        MinMaxGradient back;
        ReadValue(back, Streamed(value));
        EXPECT_EQ(back.GetMode(), mode);
        EXPECT_EQ(back.Evaluate(0.5f, 0.3f), value.Evaluate(0.5f, 0.3f));
    }

    MinMaxGradient holding;
    holding.SetMode(MinMaxGradientState::TwoGradients);
    holding.EnsureMaxGradient() = ThreeKeyGradient();
    // Going back to Color leaves the three-key gradient in memory. The colours were not touched,
    // so the bytes can be compared with those of a default value; a difference would mean that the
    // unused gradient was written.
    holding.SetMode(MinMaxGradientState::Color);
    MinMaxGradient plain;
    EXPECT_EQ(Bytes(Streamed(holding)), Bytes(Streamed(plain))) << "unused gradients written as defaults";
}

TEST(ParticleValueTransfer, PlainValuesRoundTripByteForByteWhenStreamed)
{
    ColorRGBAf color(0.1f, 0.2f, 0.3f, 0.4f);
    ExpectRoundTrips<ColorRGBAf>(color, [] { return ColorRGBAf(); });
    Vector2f point(3.0f, -4.0f);
    ExpectRoundTrips<Vector2f>(point, [] { return Vector2f(); });
    Keyframe key = Key(0.25f, 2.0f, -1.0f, 3.0f);
    // Weighted tangents and different in and out slopes take the key away from its defaults, so a
    // lost or swapped field shows in the bytes.
    key.weightedMode = kWeightedModeBoth;
    ExpectRoundTrips<Keyframe>(key, [] { return Keyframe(); });
    AnimationCurve curve;
    const Keyframe keys[2] = {key, Key(1.0f, 0.0f)};
    curve.Assign(keys, 2);
    curve.SetPostWrapMode(static_cast<int32_t>(CurveWrap::PingPong));
    ExpectRoundTrips<AnimationCurve>(curve, [] { return AnimationCurve(); });
    // The key count takes 4 bytes, two keys 28 each, and the two wrap modes with the rotation
    // order 12, which makes 72.
    EXPECT_EQ(Streamed(curve).size(), 4u + 2u * 28u + 12u);
}

TEST(ParticleValueTransfer, CutAndOverCountedStreamsReadNothingPastTheBufferWhenDamaged)
{
    MinMaxCurve curve;
    curve.Reset(MinMaxCurveState::TwoCurves, 2.0f);
    MinMaxGradient gradient;
    gradient.SetMode(MinMaxGradientState::TwoGradients);
    const std::vector<std::pair<std::string, ByteBuffer>> streams = {{"curve", Streamed(curve)},
                                                                      {"gradient", Streamed(gradient)}};
    for (const auto& [name, full] : streams)
    {
        // Tries each length from 0 to one byte short of the full stream, so the cut falls inside
        // every field as well as between fields. The targets are created anew for each cut, and
        // the reader may not report more bytes than it was given.
        for (size_t cut = 0; cut < full.size(); ++cut)
        {
            SCOPED_TRACE(name + " cut at " + std::to_string(cut));
            ByteBuffer bytes(kMemTest);
            bytes.assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
            MinMaxCurve intoCurve;
            MinMaxGradient intoGradient;
            if (name == "curve")
                EXPECT_LE(ReadValue(intoCurve, bytes), cut);
            else
                EXPECT_LE(ReadValue(intoGradient, bytes), cut);
        }
    }
    // A key count past what the bytes could hold leaves the curve's keys as they were.
    ByteBuffer overCounted = Streamed(curve);
    const int32_t huge = 0x7fffffff;
    // Byte 12 holds the key count of the max curve, the first field after the header. The largest
    // int32 would also overflow a 32-bit size computed as count times key size, so the count has
    // to be checked against the bytes left.
    std::memcpy(overCounted.data() + 12, &huge, sizeof(huge));
    MinMaxCurve value;
    value.Reset(MinMaxCurveState::TwoCurves, 1.0f);
    const AnimationCurve ramp = value.GetMaxCurve()->curve;
    EXPECT_LE(ReadValue(value, overCounted), overCounted.size());
    // The keys from Reset must survive: a rejected count may not empty the array or resize it
    // first.
    EXPECT_EQ(value.GetMaxCurve()->curve.GetKeyCount(), ramp.GetKeyCount());

    ByteBuffer badMode = Streamed(curve);
    const uint16_t mode = 9;
    // The state is the first two bytes of the stream. A value outside the known modes must fall
    // back to Constant and not be cast into the enum as it is, since later code chooses its path
    // by the state.
    std::memcpy(badMode.data(), &mode, sizeof(mode));
    MinMaxCurve unknown;
    ReadValue(unknown, badMode);
    EXPECT_EQ(unknown.GetState(), MinMaxCurveState::Constant) << "an unknown stored mode";
}
