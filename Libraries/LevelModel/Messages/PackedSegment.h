#pragma once
// One bridge segment (a link from its start point to its end point, in model units) packed into a 64-bit
// word: start x and y in bits 0-27, end x and y in bits 28-55 (14 bits each), the kind in bits 56-57,
// the mode in bits 58-59. Bits 60-63 are never set here, but a word read from a file keeps them through
// every setter. A coordinate has a resolution of 0.5 and a range of -4096 to 4095.5: one outside it wraps
// around. Owned by its bridge model; any thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
using ScriptRuntime::Ref;
class Vector2Message;

class PackedSegment final : public System::Object
{
    SCRIPT_CLASS(PackedSegment, System::Object)

public:
    void Ctor();
    // Kind and mode keep their low two bits; both points are required (null raises
    // NullReferenceException).
    void Ctor(int32_t kind, Ref<Vector2Message> start, Ref<Vector2Message> end, int32_t mode);

    int32_t GetKind();
    void SetKind(int32_t kind);
    int32_t GetMode();
    void SetMode(int32_t mode);
    QuarnEngine::Vector2 GetStart();
    void SetStart(float x, float y);
    QuarnEngine::Vector2 GetEnd();
    void SetEnd(float x, float y);
    // The width low bits from bit shift on (both taken modulo 64; width 0 gives nothing).
    uint64_t GetBits(int32_t shift, int32_t width);
    void SetBits(int32_t shift, uint64_t value, int32_t width);

    // A coordinate's 14-bit code: round(2 v + 8192) in single precision, halves to even, low 14 bits.
    static uint32_t EncodeCoordinate(float value);
    static float DecodeCoordinate(uint32_t code);

    uint64_t Word = 0;
};
} // namespace KolvaneProtocolBuffersModel
