/*
 * Packs a segment's start, end, kind and mode into 60 bits of one 64-bit Word. Getters and setters
 * all go through GetBits and SetBits with the offsets below, and points pass through
 * EncodeCoordinate or DecodeCoordinate on the way. Positions are kept in steps of 0.5 from -4096
 * to 4095.5, so reading one back gives a nearby step, not the exact input.
 */
#include "Libraries/LevelModel/Messages/PackedSegment.h"

#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "ScriptAPI/Core/Mathf.h"

namespace KolvaneProtocolBuffersModel
{
namespace PackedSegmentLayout
{
// Each field starts where the one before it ends, so a changed width moves all later offsets and
// changes what already stored words mean.
constexpr int32_t kStartX = 0;
constexpr int32_t kStartY = 14;
constexpr int32_t kEndX = 28;
constexpr int32_t kEndY = 42;
constexpr int32_t kCoordinateBits = 14;
constexpr int32_t kKind = 56;
constexpr int32_t kMode = 58;
constexpr int32_t kTwoBits = 2;
constexpr uint32_t kCoordinateMask = (1u << kCoordinateBits) - 1;
// The code of coordinate 0: the 14 bits hold 2 v offset by half their range.
constexpr float kCoordinateOffset = 8192.0f;
} // namespace PackedSegmentLayout

using namespace PackedSegmentLayout;

void PackedSegment::Ctor()
{
    Object::Ctor();
}

void PackedSegment::Ctor(int32_t kind, Ref<Vector2Message> start, Ref<Vector2Message> end, int32_t mode)
{
    Object::Ctor();
    SetKind(kind);
    SetStart(start->X, start->Y);
    SetEnd(end->X, end->Y);
    SetMode(mode);
}

int32_t PackedSegment::GetKind()
{
    return static_cast<int32_t>(GetBits(kKind, kTwoBits));
}

void PackedSegment::SetKind(int32_t kind)
{
    SetBits(kKind, static_cast<uint64_t>(kind), kTwoBits);
}

int32_t PackedSegment::GetMode()
{
    return static_cast<int32_t>(GetBits(kMode, kTwoBits));
}

void PackedSegment::SetMode(int32_t mode)
{
    SetBits(kMode, static_cast<uint64_t>(mode), kTwoBits);
}

QuarnEngine::Vector2 PackedSegment::GetStart()
{
    return QuarnEngine::Vector2{DecodeCoordinate(static_cast<uint32_t>(GetBits(kStartX, kCoordinateBits))),
                                DecodeCoordinate(static_cast<uint32_t>(GetBits(kStartY, kCoordinateBits)))};
}

void PackedSegment::SetStart(float x, float y)
{
    SetBits(kStartX, EncodeCoordinate(x), kCoordinateBits);
    SetBits(kStartY, EncodeCoordinate(y), kCoordinateBits);
}

QuarnEngine::Vector2 PackedSegment::GetEnd()
{
    return QuarnEngine::Vector2{DecodeCoordinate(static_cast<uint32_t>(GetBits(kEndX, kCoordinateBits))),
                                DecodeCoordinate(static_cast<uint32_t>(GetBits(kEndY, kCoordinateBits)))};
}

void PackedSegment::SetEnd(float x, float y)
{
    SetBits(kEndX, EncodeCoordinate(x), kCoordinateBits);
    SetBits(kEndY, EncodeCoordinate(y), kCoordinateBits);
}

// A width of 0 (or 64, which is 0 modulo 64) gives an empty mask: 1 << 0 minus 1.
uint64_t PackedSegment::GetBits(int32_t shift, int32_t width)
{
    const uint64_t mask = (uint64_t{1} << (width & 63)) - 1;
    return (Word >> (shift & 63)) & mask;
}

void PackedSegment::SetBits(int32_t shift, uint64_t value, int32_t width)
{
    const uint64_t mask = (uint64_t{1} << (width & 63)) - 1;
    const int32_t at = shift & 63;
    // Clears the field, then puts the new value in, leaving the other bits alone. Masking the
    // value keeps it from spilling into the next field: kind 5 is stored as 5 & 3 = 1.
    Word = (Word & ~(mask << at)) | ((value & mask) << at);
}

uint32_t PackedSegment::EncodeCoordinate(float value)
{
    const float scaled = 2.0f * value + kCoordinateOffset;
    // 10.3 scales to 8212.6 and is stored as 8213, which decodes to 10.5. The mask wraps values
    // outside the range: 4096 scales to 16384, becomes 0 and reads back as -4096.
    return static_cast<uint32_t>(QuarnEngine::Mathf::RoundToInt(scaled)) & kCoordinateMask;
}

float PackedSegment::DecodeCoordinate(uint32_t code)
{
    return (static_cast<float>(code & kCoordinateMask) - kCoordinateOffset) * 0.5f;
}
} // namespace KolvaneProtocolBuffersModel
