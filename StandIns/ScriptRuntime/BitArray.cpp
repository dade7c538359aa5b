/*
 * Stores the bits in a byte array of its own, sized by rounding the bit count up to whole bytes.
 * Both constructors set m_Bytes and m_Length as a pair, and Get, Set and CopyTo depend on it: an
 * index checked against m_Length falls inside m_Bytes. The registration at the end exposes the
 * fields and methods to script by name.
 */
#include "StandIns/ScriptRuntime/BitArray.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cstring>

namespace System::Collections
{
using ScriptRuntime::Ref;

namespace BitArrayCpp
{
// Rounds up: 0 bits take 0 bytes, 8 take 1 and 9 take 2.
int32_t ByteCountOf(int32_t bits)
{
    // Adding 7 to a length near INT32_MAX would overflow 32 bits, so the sum is made in 64.
    return static_cast<int32_t>((static_cast<int64_t>(bits) + 7) / 8);
}
} // namespace BitArrayCpp

void BitArray::Ctor(int32_t length)
{
    Object::Ctor();
    // Rounding would not catch this: -1 gives 6 / 8 = 0 bytes, an empty array with a negative
    // length.
    if (length < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("length");
    m_Bytes = Array<uint8_t>::New(BitArrayCpp::ByteCountOf(length));
    m_Length = length;
}

void BitArray::Ctor(Ref<Array<uint8_t>> bytes)
{
    Object::Ctor();
    if (bytes.IsNull())
        ScriptRuntime::ThrowArgumentNull("bytes");
    // Eight bits a byte: a longer array than a length can count is refused before the copy.
    if (bytes->Length() > INT32_MAX / 8)
        ScriptRuntime::ThrowArgument("The input array is too large.", "bytes");
    // A copy, so later writes to the caller's array do not change these bits.
    m_Bytes = Array<uint8_t>::New(bytes->Length());
    if (bytes->Length() > 0)
        std::memcpy(m_Bytes->Data(), bytes->Data(), static_cast<size_t>(bytes->Length()));
    // Cannot overflow: the check above lets at most 268435455 bytes through, which is 2147483640
    // bits.
    m_Length = bytes->Length() * 8;
}

bool BitArray::Get(int32_t index)
{
    if (index < 0 || index >= m_Length)
        ScriptRuntime::ThrowArgumentOutOfRange("index");
    // Index 10 reads byte 1 and moves its bit 2 down to bit 0.
    return (m_Bytes->Data()[index / 8] >> (index % 8) & 1) != 0;
}

void BitArray::Set(int32_t index, bool value)
{
    if (index < 0 || index >= m_Length)
        ScriptRuntime::ThrowArgumentOutOfRange("index");
    uint8_t& byte = m_Bytes->Data()[index / 8];
    const uint8_t bit = static_cast<uint8_t>(1u << (index % 8));
    byte = value ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

void BitArray::CopyTo(Ref<Array<uint8_t>> bytes, int32_t index)
{
    if (bytes.IsNull())
        ScriptRuntime::ThrowArgumentNull("array");
    if (index < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("index");
    const int32_t count = BitArrayCpp::ByteCountOf(m_Length);
    // Summed in 64 bits, so a huge index cannot wrap round and pass.
    if (static_cast<int64_t>(index) + count > bytes->Length())
        ScriptRuntime::ThrowArgument("Destination array was not long enough.");
    if (count == 0)
        return;
    // With 10 bits two bytes are copied, and the second is then masked with (1 << 2) - 1 = 3.
    std::memcpy(bytes->Data() + index, m_Bytes->Data(), static_cast<size_t>(count));
    // Bits past the length are not part of the array: copied out as zeros.
    if (m_Length % 8 != 0)
        bytes->Data()[index + count - 1] &= static_cast<uint8_t>((1u << (m_Length % 8)) - 1);
}

void RegisterBitArrayClass(ScriptRuntime::Image* corlib)
{
    using namespace ScriptRuntime;
    DefineClass<BitArray>(corlib, "System.Collections", "BitArray")
        .Field("m_array", &BitArray::m_Bytes, kFieldPrivate)
        .Field("m_length", &BitArray::m_Length, kFieldPrivate)
        .Constructor<static_cast<void (BitArray::*)(int32_t)>(&BitArray::Ctor)>()
        .Constructor<static_cast<void (BitArray::*)(Ref<Array<uint8_t>>)>(&BitArray::Ctor)>()
        .Method<&BitArray::get_Length>("get_Length")
        .Method<&BitArray::get_Count>("get_Count")
        .Method<&BitArray::Get>("Get")
        .Method<&BitArray::Set>("Set")
        .Method<&BitArray::CopyTo>("CopyTo");
}
} // namespace System::Collections
