// The packed segment word: coordinate coding, bit fields that leave the other bits alone, and the
// conversions of the vector messages.
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/LevelModel/Tests/LevelModelTestSupport.h"

#include <gtest/gtest.h>

namespace LevelModelTests
{
using KolvaneProtocolBuffersModel::PackedSegment;
using KolvaneProtocolBuffersModel::Vector2Message;
using KolvaneProtocolBuffersModel::Vector3Message;

// Decoding computes code / 2 - 4096, so a coordinate comes back unchanged only when it is a
// multiple of 0.5 from -4096 to 4095.5. A value outside that range raises no error: the masked
// code stands for another point, as 10000 becoming 1808 shows.
TEST(PackedSegment, CoordinatesCodeToHalfUnitsWithHalvesToEvenAndWrapAround)
{
    struct Case
    {
        float value;
        uint32_t code;
        float decoded;
    };
    // 1.25 and 1.75 both lie halfway between two codes yet go opposite ways, 8194.5 down to 8194
    // and 8195.5 up to 8196. Rounding halves up would fail the first and truncation the second.
    const Case cases[] = {
        {0.0f, 8192, 0.0f},        {1.25f, 8194, 1.0f},       // 8194.5 rounds to the even 8194
        {1.75f, 8196, 2.0f},       {0.25f, 8192, 0.0f},       // 8192.5 to 8192
        {-0.25f, 8192, 0.0f},      {-4096.0f, 0, -4096.0f},   // the lowest coordinate
        {4095.5f, 16383, 4095.5f}, {-4096.5f, 16383, 4095.5f}, // one below the range wraps to the top
        {4096.0f, 0, -4096.0f},    {10000.0f, 11808, 1808.0f}, // 28192 & 16383
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(PackedSegment::EncodeCoordinate(c.value), c.code);
        // Exact float comparison works here because the expected halves are all representable in a
        // float.
        EXPECT_EQ(PackedSegment::DecodeCoordinate(c.code), c.decoded);
    }
}

// From the low end the word holds start x (bits 0 to 13), start y (14 to 27), end x (28 to 41),
// end y (42 to 55), kind (56 and 57) and mode (58 and 59). Moving a field changes the meaning of
// words already stored.
TEST(PackedSegment, PointsGoToTheirFourteenBitFieldsXFirst)
{
    Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
    // Both coordinates round to code 8192, the code of 0.0. The origin is therefore not the zero
    // word: a word of 0 decodes to points at (-4096, -4096).
    segment->SetStart(0.25f, -0.25f);
    EXPECT_EQ(segment->Word, (uint64_t{8192} << 14) | 8192);
    segment->SetEnd(1.0f, -4096.0f);
    EXPECT_EQ(segment->GetBits(28, 14), 8194u);
    EXPECT_EQ(segment->GetBits(42, 14), 0u);
    EXPECT_EQ(segment->GetStart().x, 0.0f);
    EXPECT_EQ(segment->GetStart().y, 0.0f);
    EXPECT_EQ(segment->GetEnd().x, 1.0f);
    EXPECT_EQ(segment->GetEnd().y, -4096.0f);
    EXPECT_EQ(segment->Word >> 56, 0u) << "the points leave kind, mode and the top bits alone";
}

// Values too large for the two bits are cut, not rejected: kind 7 is stored as 7 & 3 = 3.
TEST(PackedSegment, KindAndModeKeepTheirLowTwoBitsAndLeaveEachOtherAlone)
{
    Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
    segment->SetKind(7);
    EXPECT_EQ(segment->GetKind(), 3);
    EXPECT_EQ(segment->Word, uint64_t{3} << 56);
    segment->SetMode(2);
    EXPECT_EQ(segment->GetKind(), 3);
    EXPECT_EQ(segment->GetMode(), 2);
    // All bits of -1 are set, so masking leaves 3, and the getter returns 3 rather than -1.
    // Without the mask the extra ones would run into bits 60 to 63, which the whole-word
    // comparison below would show.
    segment->SetMode(-1);
    EXPECT_EQ(segment->GetMode(), 3);
    EXPECT_EQ(segment->GetKind(), 3);
    // Setting 0 has to clear the old bits first; merely or-ing the new value in would leave the
    // kind at 3.
    segment->SetKind(0);
    EXPECT_EQ(segment->Word, uint64_t{3} << 58);
}

TEST(PackedSegment, TopFourBitsOfAForeignWordSurviveEverySetter)
{
    Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
    // Bits 60 to 63 belong to neither the points nor kind and mode, so a setter has to carry them
    // over unchanged.
    const uint64_t top = uint64_t{0xF} << 60;
    segment->Word = top;
    segment->SetStart(12.5f, -3.0f);
    segment->SetEnd(-100.0f, 4095.5f);
    segment->SetKind(2);
    segment->SetMode(1);
    // A value of all ones with width 14 overwrites start x alone; the 50 higher ones are masked
    // off before they can reach the neighbouring fields.
    segment->SetBits(0, ~uint64_t{0}, 14);
    EXPECT_EQ(segment->Word & top, top);
    EXPECT_EQ(segment->GetKind(), 2);
    EXPECT_EQ(segment->GetMode(), 1);
    EXPECT_EQ(segment->GetEnd().y, 4095.5f);
}

TEST(PackedSegment, BitAccessTakesShiftAndWidthModuloSixtyFour)
{
    Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
    segment->Word = 0xABCDull << 8;
    EXPECT_EQ(segment->GetBits(8, 16), 0xABCDu);
    EXPECT_EQ(segment->GetBits(72, 16), 0xABCDu) << "shift 72 is shift 8";
    // The width is taken modulo 64 as well, giving an empty mask, so the full word cannot be
    // fetched with a width of 64; read Word for that.
    EXPECT_EQ(segment->GetBits(8, 64), 0u) << "width 64 is width 0";
    // 0x1FFFF has 17 ones. The mask keeps 16 of them, and the old 0xABCD is replaced, not or-ed
    // with the new value.
    segment->SetBits(8, 0x1FFFF, 16);
    EXPECT_EQ(segment->Word, 0xFFFFull << 8) << "the value is masked to the width";
}

TEST(PackedSegment, ConstructorPacksKindPointsAndMode)
{
    // The arguments are kind, start, end, mode. Kind 5 is cut to 1, and the coordinates are
    // multiples of 0.5, so they come back exactly.
    Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>(
        5, ScriptRuntime::New<Vector2Message>(1.5f, -2.0f), ScriptRuntime::New<Vector2Message>(3.0f, 4.5f), 2);
    EXPECT_EQ(segment->GetKind(), 1);
    EXPECT_EQ(segment->GetMode(), 2);
    EXPECT_EQ(segment->GetStart().x, 1.5f);
    EXPECT_EQ(segment->GetStart().y, -2.0f);
    EXPECT_EQ(segment->GetEnd().x, 3.0f);
    EXPECT_EQ(segment->GetEnd().y, 4.5f);
    // The lambda hands out the raised object, or an empty reference when the constructor returns
    // normally, so the type check covers both outcomes.
    EXPECT_TRUE(ScriptRuntime::Is<System::NullReferenceException>(
        [] {
            try
            {
                ScriptRuntime::New<PackedSegment>(0, Ref<Vector2Message>(), ScriptRuntime::New<Vector2Message>(), 0);
            }
            catch (const ScriptRuntime::ManagedException& raised)
            {
                return Ref<System::Object>(raised.GetRef());
            }
            return Ref<System::Object>();
        }()))
        << "both points are required";
}

TEST(VectorMessages, ConvertToTheEngineVectors)
{
    const QuarnEngine::Vector3 flat = Vector2Message::FromVector(1.0f, -2.0f)->ToVector3();
    EXPECT_EQ(flat.x, 1.0f);
    EXPECT_EQ(flat.y, -2.0f);
    EXPECT_EQ(flat.z, 0.0f);
    const QuarnEngine::Vector3 full = Vector3Message::FromVector(1.0f, 2.0f, 3.0f)->ToVector3();
    EXPECT_EQ(full.z, 3.0f);
    EXPECT_EQ(ScriptRuntime::New<Vector3Message>()->X, 0.0f);
}
} // namespace LevelModelTests
