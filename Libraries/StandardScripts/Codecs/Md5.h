#pragma once
// MD5 digests (RFC 1321) written in the library itself: one-shot digests of bytes and texts, their
// upper-case hexadecimal form, and the block, finishing and step functions they are built from.
// Stateless; any thread.
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class Md5 : public System::Object
{
    SCRIPT_CLASS(Md5, System::Object)

public:
    SCRIPT_HIDDEN static constexpr int32_t kBlockBytes = 64;
    SCRIPT_HIDDEN static constexpr int32_t kDigestBytes = 16;

    // 16 bytes. Null arguments raise ArgumentNullException naming them; texts are UTF-8 unless an
    // encoding is given.
    static Ref<System::Array<uint8_t>> ComputeHash(Ref<System::Array<uint8_t>> bytes);
    static Ref<System::Array<uint8_t>> ComputeHash(Ref<System::String> text);
    static Ref<System::Array<uint8_t>> ComputeHash(Ref<System::String> text, Ref<System::Text::Encoding> encoding);
    // The digest as 32 upper-case hexadecimal digits.
    static Ref<System::String> ComputeHashHex(Ref<System::Array<uint8_t>> bytes);
    static Ref<System::String> ComputeHashHex(Ref<System::String> text);
    static Ref<System::String> ComputeHashHex(Ref<System::String> text, Ref<System::Text::Encoding> encoding);

    // One compression of the 64 bytes at offset into the four state words.
    static void TransformBlock(Ref<System::Array<uint8_t>> bytes, Ref<System::Array<uint32_t>> state, int32_t offset);
    // Pads the count bytes at offset (with the message's length in bits) and finishes: the digest.
    static Ref<System::Array<uint8_t>> FinalBlock(Ref<System::Array<uint8_t>> bytes, int32_t offset, int32_t count,
                                                  Ref<System::Array<uint32_t>> state, int64_t bitLength);
    // Sixteen little-endian words; a block not wholly inside the array raises IndexOutOfRangeException.
    static Ref<System::Array<uint32_t>> ReadBlockWords(Ref<System::Array<uint8_t>> bytes, int32_t offset);

    static uint32_t StepF(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int32_t shift, uint32_t constant);
    static uint32_t StepG(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int32_t shift, uint32_t constant);
    static uint32_t StepH(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int32_t shift, uint32_t constant);
    static uint32_t StepI(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int32_t shift, uint32_t constant);
    static uint32_t RotateLeft(uint32_t x, int32_t shift); // shift taken modulo 32

    // The same over plain memory, for the incremental hash: state starts as InitialState.
    SCRIPT_HIDDEN static void InitialState(uint32_t state[4]);
    SCRIPT_HIDDEN static void CompressBlock(uint32_t state[4], const uint8_t* block);
    // Pads the count (< 64) bytes at tail, compresses, writes the 16-byte digest.
    SCRIPT_HIDDEN static void Finish(uint32_t state[4], const uint8_t* tail, size_t count, uint64_t bitLength,
                                     uint8_t digest[16]);
    // The whole digest of count bytes.
    SCRIPT_HIDDEN static void Digest(const uint8_t* bytes, size_t count, uint8_t digest[16]);
};
} // namespace Ostrevan
