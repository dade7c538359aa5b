// Transfers of the shared value types (curves, gradients, streamed resources, matrices) through every
// backend: streamed write and read, the generated layout with the converting reader, and the
// remapping backend, which finds no reference in them.
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ValueTransferTestsLocal
{
struct Values
{
    AnimationCurve m_Curve;
    Gradient m_Gradient;
    StreamedResource m_Resource;
    Matrix4x4f m_Matrix;

    static const char* GetTypeString() { return "Values"; }
    // One method serves all backends, and the order of the calls is the stored order.
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_Gradient, "m_Gradient");
        transfer.Transfer(m_Resource, "m_Resource");
        transfer.Transfer(m_Matrix, "m_Matrix");
    }
};

Values MakeValues()
{
    Values values;
    Keyframe first(0.0f, 1.0f);
    first.outSlope = 2.0f;
    Keyframe second(1.5f, -3.0f);
    // The weights leave their defaults, so a reader that skipped them would be noticed in the
    // comparison.
    second.weightedMode = kWeightedModeBoth;
    second.inWeight = 0.25f;
    values.m_Curve.AddKey(first);
    values.m_Curve.AddKey(second);
    // The three settings get different values, so two of them read in the wrong order cannot pass
    // as equal.
    values.m_Curve.m_PreInfinity = 2;
    values.m_Curve.m_PostInfinity = 1;
    values.m_Curve.m_RotationOrder = 3;
    const GradientColorKey colors[] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f},
                                       {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    values.m_Gradient.SetColorKeys(colors, 3);
    const GradientAlphaKey alphas[] = {{0.25f, 0.0f}, {1.0f, 1.0f}};
    values.m_Gradient.SetAlphaKeys(alphas, 2);
    values.m_Gradient.m_Mode = static_cast<int32_t>(GradientMode::Fixed);
    values.m_Resource.m_Source = "resources/streamed-audio.resource";
    // This is 2^32, one more than 32 bits can hold; an offset cut to 32 bits would come back as 0.
    values.m_Resource.m_Offset = 0x100000000ull;
    values.m_Resource.m_Size = 4096;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            values.m_Matrix.Get(row, column) = static_cast<float>(row * 10 + column);
    return values;
}

void ExpectSameValues(const Values& expected, const Values& actual)
{
    EXPECT_TRUE(actual.m_Curve == expected.m_Curve);
    EXPECT_TRUE(actual.m_Gradient == expected.m_Gradient);
    EXPECT_TRUE(actual.m_Resource == expected.m_Resource);
    // Compares the matrix bit for bit, stricter than a float comparison, which treats 0 and -0 as
    // equal.
    EXPECT_EQ(0, std::memcmp(&actual.m_Matrix, &expected.m_Matrix, sizeof(Matrix4x4f)));
}

// Counts the references that the remapping backend reports and returns each ID unchanged, so the
// values are not altered by the check.
class NoReferenceExpected : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
    {
        ++visits;
        return oldInstanceID;
    }
    int visits = 0;
};
} // namespace ValueTransferTestsLocal

TEST(ValueTransfer, RestoresCurvesGradientsResourcesAndMatricesWhenReadBack)
{
    using namespace ValueTransferTestsLocal;
    Values written = MakeValues();
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    TypeTree tree;
    // The converting reader needs the layout the bytes were written with; here it is generated
    // from the same type, so the two agree field by field.
    GenerateValueTree(written, tree);

    Values streamed;
    // The returned count must equal the buffer size: fewer bytes would mean that a field at the
    // end was not read.
    EXPECT_EQ(ReadValue(streamed, bytes), bytes.size());
    ExpectSameValues(written, streamed);
    Values safe;
    EXPECT_EQ(SafeReadValue(safe, tree, bytes), bytes.size());
    ExpectSameValues(written, safe);
    // The second key lies at time 1.5 with the value -3. Evaluating there after the read gives
    // this value only if no cache from before the read is used.
    EXPECT_EQ(safe.m_Curve.Evaluate(1.5f), -3.0f) << "the caches describe the keys read";

    NoReferenceExpected functor;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(written, "Base");
    EXPECT_EQ(functor.visits, 0);
}

TEST(ValueTransfer, StoresMatrixRowByRowWhateverTheMemoryOrder)
{
    Matrix4x4f matrix;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix.Get(row, column) = static_cast<float>(row * 4 + column);
    // Each element was set to row * 4 + column, its place in row order, so the stored floats must
    // simply count from 0 to 15.
    ByteBuffer bytes(kMemTest);
    WriteValue(matrix, bytes);
    ASSERT_EQ(bytes.size(), 64u);
    float stored[16];
    std::memcpy(stored, bytes.data(), 64);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stored[i], static_cast<float>(i)) << "e" << i / 4 << i % 4;

    TypeTree tree;
    GenerateValueTree(matrix, tree);
    // The order of the children is the stored order, while the byte offset is the place in memory.
    // The two differ here: e01 is stored second but lies 16 bytes into the matrix.
    const TypeTreeIterator e01 = tree.Root().Children().Next();
    EXPECT_STREQ(e01.Name(), "e01");
    EXPECT_EQ(e01.GetByteOffset(), 4u * 4u) << "row 0, column 1 lies at column-major index 4";
}

TEST(ValueTransfer, WritesCurveKeysThenAlignmentThenWrapModes)
{
    using namespace ValueTransferTestsLocal;
    Values values = MakeValues();
    ByteBuffer bytes(kMemTest);
    WriteValue(values.m_Curve, bytes);
    // A 4-byte key count, two keys of seven 4-byte fields, and three ints: 4 + 56 + 12 = 72. The
    // keys end at byte 60, a multiple of 4, so the alignment adds nothing.
    ASSERT_EQ(bytes.size(), 4u + 2 * 28 + 3 * 4);
    int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 2);
    int32_t postInfinity;
    // Skips the count, the keys and m_PreInfinity to reach byte 64. MakeValues set 2, 1 and 3, so
    // the value 1 identifies the middle setting.
    std::memcpy(&postInfinity, bytes.data() + 4 + 56 + 4, 4);
    EXPECT_EQ(postInfinity, 1);

    TypeTree tree;
    GenerateValueTree(values.m_Curve, tree);
    const char* const names[] = {"m_Curve", "m_PreInfinity", "m_PostInfinity", "m_RotationOrder"};
    TypeTreeIterator field = tree.Root().Children();
    for (const char* name : names)
    {
        // Ends the test at a missing field, since the following lines read the node.
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(field.Name(), name);
        field = field.Next();
    }
}

TEST(ValueTransfer, KeepsGradientKeyCountsWithinTheStoredKeysWhenDataIsDamaged)
{
    struct Case
    {
        uint8_t storedColorKeys;
        uint8_t storedAlphaKeys;
        uint8_t colorKeys;
        uint8_t alphaKeys;
    };
    // Counts above the eight stored slots come down to 8 and counts below two come up to 2, for
    // example 200 to 8 and 0 to 2; 8 and 2 are in range and stay.
    const Case cases[] = {{200, 9, 8, 8}, {0, 1, 2, 2}, {8, 2, 8, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.storedColorKeys) << " and " << int(c.storedAlphaKeys) << " keys");
        Gradient gradient;
        ByteBuffer bytes(kMemTest);
        WriteValue(gradient, bytes);
        // Counts lie after 8 colours (128 bytes), 16 key times (32 bytes) and the mode (4 bytes).
        bytes[164] = c.storedColorKeys;
        // Both counts are single bytes, and 128 + 32 + 4 = 164 is the first. Only these two are
        // changed, so the rest of the gradient is as written.
        bytes[165] = c.storedAlphaKeys;
        Gradient read;
        ReadValue(read, bytes);
        EXPECT_EQ(read.m_NumColorKeys, c.colorKeys);
        EXPECT_EQ(read.m_NumAlphaKeys, c.alphaKeys);
    }
}

TEST(ValueTransfer, ReadsPackedColoursByChannelWhateverTheByteOrder)
{
    dynamic_array<ColorRGBA32> colors(kMemTest);
    // Four different channel values reveal a reversed order: 1, 2, 3, 4 would come back as 4, 3,
    // 2, 1.
    colors.push_back(ColorRGBA32(1, 2, 3, 4));
    colors.push_back(ColorRGBA32(250, 0, 128, 255));
    TypeTree tree;
    GenerateValueTree(colors, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(colors, bytes);
    // A 4-byte element count and two 4-byte colours, so the first colour occupies the bytes 4 to
    // 7.
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(bytes[4], 1) << "r is the low byte of the stored word";

    dynamic_array<ColorRGBA32> streamed(kMemTest);
    // This read must come before the swap, which changes the same buffer in place.
    ReadValue(streamed, bytes);
    SwapStreamToBigEndian(tree, bytes);
    EXPECT_EQ(bytes[7], 1) << "big-endian: r is the word's last byte";
    dynamic_array<ColorRGBA32> swapped(kMemTest);
    // The flag makes the reader swap each word back, so r is again taken from the low byte
    // although it now lies last.
    SafeReadValue(swapped, tree, bytes, kTransferSwapBytes);
    for (const dynamic_array<ColorRGBA32>* read : {&streamed, &swapped})
    {
        ASSERT_EQ(read->size(), 2u);
        EXPECT_TRUE((*read)[0] == colors[0]);
        EXPECT_TRUE((*read)[1] == colors[1]);
    }
}
