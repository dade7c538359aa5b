#pragma once
// FieldValueStream: the byte form of one saved member value of a level object, without type tags or a
// version (the reader asks for the type the writer wrote). Numbers little-endian, floats IEEE-754:
// byte 1 byte, int and uint 4, float 4, double 8, bool 1 (1 or 0; any non-zero byte reads true),
// string an int32 count of UTF-16 units then each unit's low byte, Vector2/3/4 and Quaternion their
// floats in order; enums as their int32 value (read back as a boxed int for the caller to assign);
// arrays and lists an int32 count, then each element in its own form.
//
// Every construction makes the stream Current, and the static reads and writes act on Current, so one
// value is finished before the next stream is made. A value of a type without a row logs one error
// naming the type and writes nothing (reading it gives null and consumes nothing). Reading past the end,
// or a count that the bytes left cannot hold, raises ArgumentException before anything is allocated
// (nothing is consumed); a negative array count raises ArgumentOutOfRangeException, a negative list
// count gives an empty list, a negative string length the empty string. Main thread.
#include "ScriptAPI/Quaternion.h"
#include "ScriptAPI/Vector2.h"
#include "ScriptAPI/Vector3.h"
#include "ScriptAPI/Vector4.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class FieldValueStream final : public System::Object
{
    SCRIPT_CLASS(FieldValueStream, System::Object)

public:
    // An empty stream to write.
    void Ctor();
    // A stream reading the data (kept as the cached bytes; the buffer is a copy). Null reads as empty.
    void Ctor(Ref<System::Array<uint8_t>> data);

    static Ref<FieldValueStream> get_Current() { return current; }
    static void set_Current(Ref<FieldValueStream> value) { current = value; }
    // The bytes written (the cached array while it matches the buffer's length).
    Ref<System::Array<uint8_t>> get_Bytes();

    // A null value raises NullReferenceException; a list or array writes its count, then each element by
    // its own run-time type (a null element raises too).
    static void WriteValue(Ref<System::Object> value);
    // The value of the declared type, boxed for value types; null (logged) for a type without a row.
    static Ref<System::Object> ReadValue(Ref<System::Type> type, Ref<System::Object> owner);

    static void WriteByte(uint8_t value);
    static uint8_t ReadByte();
    static void WriteInt32(int32_t value);
    static int32_t ReadInt32();
    static void WriteUInt32(uint32_t value);
    static uint32_t ReadUInt32();
    static void WriteFloat(float value);
    static float ReadFloat();
    static void WriteDouble(double value);
    static double ReadDouble();
    static void WriteBool(bool value);
    static bool ReadBool();
    // Units above 255 keep their low byte only; null raises NullReferenceException.
    static void WriteString(Ref<System::String> value);
    static Ref<System::String> ReadString();
    static void WriteVector2(QuarnEngine::Vector2 value);
    static QuarnEngine::Vector2 ReadVector2();
    static void WriteVector3(QuarnEngine::Vector3 value);
    static QuarnEngine::Vector3 ReadVector3();
    static void WriteVector4(QuarnEngine::Vector4 value);
    static QuarnEngine::Vector4 ReadVector4();
    static void WriteQuaternion(QuarnEngine::Quaternion value);
    static QuarnEngine::Quaternion ReadQuaternion();

    // The bytes read.
    int32_t get_Position() { return position; }

    Ref<System::Collections::Generic::List<uint8_t>> buffer;
    Ref<System::Array<uint8_t>> cachedBytes;
    int32_t position = 0;
    static inline Ref<FieldValueStream> current;

private:
    // Current, or InvalidOperationException when no stream was made.
    SCRIPT_HIDDEN static FieldValueStream& Stream();
    SCRIPT_HIDDEN void Append(const void* bytes, size_t count);
    // Copies count bytes from the position on and moves past them; ArgumentException, with nothing
    // consumed, when fewer are left.
    SCRIPT_HIDDEN void Take(void* out, size_t count);
    SCRIPT_HIDDEN int32_t Remaining();
    // Refuses (ArgumentException, back at the count's position) a count of elements at least minimumSize
    // bytes each that the bytes left cannot hold.
    SCRIPT_HIDDEN void RequireRoom(int64_t count, int32_t minimumSize, int32_t countPosition);
    SCRIPT_HIDDEN static Ref<System::Object> ReadSequence(ScriptRuntime::Class* sequenceClass);
};
} // namespace Brenvik
