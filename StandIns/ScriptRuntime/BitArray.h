#pragma once
// System.Collections.BitArray: a fixed number of bits packed eight to a byte (bit i in bit i % 8 of
// byte i / 8), made with a length (all false) or from bytes (eight bits each), read and set by index
// and copied out to bytes. Length changes and the logical operations are left out: the game's callers
// only build, read and copy. Not thread-safe: one thread uses an array at a time.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace ScriptRuntime
{
class Image;
}

namespace System::Collections
{
class BitArray : public Object
{
    SCRIPT_CLASS(BitArray, Object)

public:
    // A negative length raises ArgumentOutOfRangeException.
    void Ctor(int32_t length);
    // Eight bits per byte; null raises ArgumentNullException.
    void Ctor(ScriptRuntime::Ref<Array<uint8_t>> bytes);

    int32_t get_Length() const { return m_Length; }
    int32_t get_Count() const { return m_Length; }
    // An index outside 0..Length - 1 raises ArgumentOutOfRangeException.
    bool Get(int32_t index);
    void Set(int32_t index, bool value);
    // The bits into the bytes from index on, (Length + 7) / 8 of them; bits past Length are zero. A null
    // array raises ArgumentNullException, too little room ArgumentException.
    void CopyTo(ScriptRuntime::Ref<Array<uint8_t>> bytes, int32_t index);

private:
    friend void RegisterBitArrayClass(ScriptRuntime::Image* corlib);
    ScriptRuntime::Ref<Array<uint8_t>> m_Bytes; // traced; (m_Length + 7) / 8 bytes
    int32_t m_Length = 0;
};

// Runtime start-up: the class record in the core library.
void RegisterBitArrayClass(ScriptRuntime::Image* corlib);
} // namespace System::Collections
