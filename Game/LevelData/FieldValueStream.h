#pragma once
// FieldValueStream: the byte form of one saved member value of a level object, without type tags or a
// version (the reader asks for the type the writer wrote). Numbers little-endian, floats IEEE-754:
// byte 1 byte, int and uint 4, float 4, double 8, bool 1 (1 or 0; any non-zero byte reads true),
// string an int32 count of UTF-16 units then each unit's low byte, Vector2/3/4, Quaternion, Color and
// Rect their floats in order, a type its full name as a string; a curve its key count, each key's time,
// value, slopes and a tangent mode 0, then its two wrap modes; a min-max curve its multiplier, then its
// curve; a mesh a presence flag, then its positions, colours, normals, tangents and four UV sets (each a
// count, then the elements) and its sub-meshes (a count, then each one's indices and topology); a bit
// array its byte count, then the bits eight to a byte; a byte array its count, then the bytes; enums as
// their int32 value (read back as a boxed int for the caller to assign); arrays and lists an int32
// count, then each element in its own form. The rows of the game classes declared above this area are
// installed by the game module (InstallGameRow).
//
// Every construction makes the stream Current, and the static reads and writes act on Current, so one
// value is finished before the next stream is made; Current is process-wide and used from the main
// thread only (another thread raises InvalidOperationException). A value of a type without a row logs
// one error naming the type and writes nothing (reading it gives null and consumes nothing). Reading
// past the end, or a count that the bytes left cannot hold, raises ArgumentException before anything is
// allocated (nothing is consumed); a negative array, byte or bit count raises
// ArgumentOutOfRangeException, a negative list count gives an empty list, a negative string length the
// empty string.
#include "Game/LevelData/FourFieldValue.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "StandIns/ScriptRuntime/BitArray.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine
{
class Mesh;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

// One row of the type table: its class, how a value of it (boxed, or the object itself) is written and
// read (owner: the object the value is read for, or null), and the fewest bytes one value takes (what a
// count of them must leave room for).
struct FieldValueRow
{
    ScriptRuntime::Class* (*cls)();
    void (*write)(System::Object* value);
    Ref<System::Object> (*read)(System::Object* owner);
    int32_t minimumSize;
};

// The rows, by their place in the type table, whose classes are declared in areas above this one.
enum class FieldValueGameRow : int32_t
{
    PointWithValue = 18,
    PairWithCount = 19,
    NamedBlobA = 20,
    NamedBlobB = 21,
    OwnedFlaggedPoint = 24,
    OwnedPointWithValue = 25,
};

class FieldValueStream final : public System::Object
{
    SCRIPT_CLASS(FieldValueStream, System::Object)

public:
    // An empty stream to write.
    void Ctor();
    // A stream reading the data (kept as the cached bytes; the buffer takes a copy of them at the first
    // write, so a stream only read copies nothing). Null reads as empty.
    void Ctor(Ref<System::Array<uint8_t>> data);

    static Ref<FieldValueStream> get_Current();
    static void set_Current(Ref<FieldValueStream> value);
    // The bytes written (the cached array while it matches the buffer's length). A buffer whose storage
    // holds exactly its bytes hands that storage over instead of a copy: the next write grows the buffer
    // into new storage, so the array handed out keeps what it held.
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
    static void WriteColor(QuarnEngine::Color value);
    static QuarnEngine::Color ReadColor();
    static void WriteRect(QuarnEngine::Rect value);
    static QuarnEngine::Rect ReadRect();
    // The full name; null raises NullReferenceException.
    static void WriteType(Ref<System::Type> value);
    // The name resolved first in the game's image (when it names none), then as it stands; null when
    // neither knows it.
    static Ref<System::Type> ReadType();
    // Null raises NullReferenceException.
    static void WriteBytes(Ref<System::Array<uint8_t>> value);
    static Ref<System::Array<uint8_t>> ReadBytes();
    // Null raises NullReferenceException.
    static void WriteAnimationCurve(Ref<QuarnEngine::AnimationCurve> value);
    // Keys of the same time keep the first (the curve's AddKey).
    static Ref<QuarnEngine::AnimationCurve> ReadAnimationCurve();
    // A min-max curve without a curve raises NullReferenceException.
    static void WriteMinMaxCurve(QuarnEngine::ParticleSystem::MinMaxCurve value);
    // A curve-mode min-max curve: the multiplier, the curve as its maximum curve, constants 0.
    static QuarnEngine::ParticleSystem::MinMaxCurve ReadMinMaxCurve();
    // A null or destroyed mesh writes the flag false alone.
    static void WriteMesh(Ref<QuarnEngine::Mesh> value);
    // Null for the flag false; else a new mesh of what was read (a channel or index the mesh refuses is
    // logged by the mesh). Every count is checked against the bytes before the mesh is made.
    static Ref<QuarnEngine::Mesh> ReadMesh();
    // Null raises NullReferenceException.
    static void WriteBitArray(Ref<System::Collections::BitArray> value);
    // Its length is eight times the byte count.
    static Ref<System::Collections::BitArray> ReadBitArray();
    static void WriteFourFieldValue(FourFieldValue value);
    static FourFieldValue ReadFourFieldValue();

    // Three or four floats from the bytes at Current's position, moving it past them.
    static QuarnEngine::Vector3 ReadVector3From(Ref<System::Array<uint8_t>> bytes);
    static QuarnEngine::Vector4 ReadVector4From(Ref<System::Array<uint8_t>> bytes);

    // Sets a game row (once, at the module's registration, before any stream is used). Main thread.
    SCRIPT_HIDDEN static void InstallGameRow(FieldValueGameRow row, const FieldValueRow& entry);
    // A count of elements of minimumSize bytes each: a negative one raises ArgumentOutOfRangeException,
    // one the bytes cannot hold ArgumentException (both back at the count's position).
    SCRIPT_HIDDEN static int32_t ReadCount(int32_t minimumSize);
    SCRIPT_HIDDEN static void ReadFloats(float* out, int32_t count);
    SCRIPT_HIDDEN static void WriteFloats(const float* values, int32_t count);

    // The bytes read.
    int32_t get_Position() { return position; }

    Ref<System::Collections::Generic::List<uint8_t>> buffer;
    Ref<System::Array<uint8_t>> cachedBytes;
    int32_t position = 0;
    static inline Ref<FieldValueStream> current;

private:
    // Current, or InvalidOperationException when no stream was made.
    SCRIPT_HIDDEN static FieldValueStream& Stream();
    // The buffer to write to: every byte of the stream (a reading stream's data is copied in at its
    // first write).
    SCRIPT_HIDDEN System::Collections::Generic::List<uint8_t>& WritableBuffer();
    SCRIPT_HIDDEN void Append(const void* bytes, size_t count);
    // Copies count bytes from the position on and moves past them; ArgumentException, with nothing
    // consumed, when fewer are left.
    SCRIPT_HIDDEN void Take(void* out, size_t count);
    SCRIPT_HIDDEN int32_t Remaining();
    // Refuses (ArgumentException, back at the count's position) a count of elements at least minimumSize
    // bytes each that the bytes left cannot hold.
    SCRIPT_HIDDEN void RequireRoom(int64_t count, int32_t minimumSize, int32_t countPosition);
    SCRIPT_HIDDEN static Ref<System::Object> ReadSequence(ScriptRuntime::Class* sequenceClass);

    // Whether the bytes are the cached array alone (a reading stream not written to): the buffer is
    // empty until WritableBuffer copies them in.
    SCRIPT_HIDDEN bool m_BytesOnlyCached = false;
};
} // namespace Brenvik
