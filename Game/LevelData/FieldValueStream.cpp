/*
 * Turns field values into a flat run of bytes and back, without type tags, so a reader has to ask
 * for the same types in the same order as the writer. WriteValue and ReadValue find a row of the
 * type table by class, or walk an array or list element by element, and the rows call the typed
 * methods. Those work on the one current stream, which constructing a stream sets. Writing adds at
 * the end of the buffer, while reading copies from position and moves it on, so the two do not
 * disturb each other.
 */
#include "Game/LevelData/FieldValueStream.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mesh.h"
#include "StandIns/ScriptRuntime/BitArray.h"

#include <cstring>
#include <string>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Class;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using MinMaxCurve = QuarnEngine::ParticleSystem::MinMaxCurve;

namespace FieldValueStreamCpp
{
// The game's own image, which a stored type name that names no image is looked for in first.
constexpr const char* kGameImage = "Brenvik.dll";

using Row = FieldValueRow;

template <class T> const T& Unboxed(System::Object* value)
{
    return ScriptRuntime::Unbox<T>(value);
}

template <class T> Ref<System::Object> Boxed(T value)
{
    return ScriptRuntime::Box(value);
}

// The type table, in its order; the game rows are empty until the game module installs them.
Row s_Rows[] = {
    {&ScriptRuntime::ClassOf<uint8_t>, [](System::Object* v) { FieldValueStream::WriteByte(Unboxed<uint8_t>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadByte()); }, 1},
    {&ScriptRuntime::ClassOf<int32_t>, [](System::Object* v) { FieldValueStream::WriteInt32(Unboxed<int32_t>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadInt32()); }, 4},
    {&ScriptRuntime::ClassOf<uint32_t>, [](System::Object* v) { FieldValueStream::WriteUInt32(Unboxed<uint32_t>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadUInt32()); }, 4},
    {&ScriptRuntime::ClassOf<float>, [](System::Object* v) { FieldValueStream::WriteFloat(Unboxed<float>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadFloat()); }, 4},
    {&ScriptRuntime::ClassOf<System::String>,
     [](System::Object* v) { FieldValueStream::WriteString(ScriptRuntime::Cast<System::String>(v)); },
     [](System::Object*) { return Ref<System::Object>(FieldValueStream::ReadString()); }, 4},
    {&ScriptRuntime::ClassOf<double>, [](System::Object* v) { FieldValueStream::WriteDouble(Unboxed<double>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadDouble()); }, 8},
    {&ScriptRuntime::ClassOf<bool>, [](System::Object* v) { FieldValueStream::WriteBool(Unboxed<bool>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadBool()); }, 1},
    {&ScriptRuntime::ClassOf<Vector3>, [](System::Object* v) { FieldValueStream::WriteVector3(Unboxed<Vector3>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadVector3()); }, 12},
    {&ScriptRuntime::ClassOf<Vector4>, [](System::Object* v) { FieldValueStream::WriteVector4(Unboxed<Vector4>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadVector4()); }, 16},
    {&ScriptRuntime::ClassOf<Vector2>, [](System::Object* v) { FieldValueStream::WriteVector2(Unboxed<Vector2>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadVector2()); }, 8},
    {&ScriptRuntime::ClassOf<System::Type>,
     [](System::Object* v) { FieldValueStream::WriteType(ScriptRuntime::Cast<System::Type>(v)); },
     [](System::Object*) { return Ref<System::Object>(FieldValueStream::ReadType()); }, 4},
    {&ScriptRuntime::ClassOf<Quaternion>,
     [](System::Object* v) { FieldValueStream::WriteQuaternion(Unboxed<Quaternion>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadQuaternion()); }, 16},
    {&ScriptRuntime::ClassOf<QuarnEngine::AnimationCurve>,
     [](System::Object* v) { FieldValueStream::WriteAnimationCurve(ScriptRuntime::Cast<QuarnEngine::AnimationCurve>(v)); },
     [](System::Object*) { return Ref<System::Object>(FieldValueStream::ReadAnimationCurve()); }, 12},
    {&ScriptRuntime::ClassOf<MinMaxCurve>,
     [](System::Object* v) { FieldValueStream::WriteMinMaxCurve(Unboxed<MinMaxCurve>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadMinMaxCurve()); }, 16},
    {&ScriptRuntime::ClassOf<QuarnEngine::Color>,
     [](System::Object* v) { FieldValueStream::WriteColor(Unboxed<QuarnEngine::Color>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadColor()); }, 16},
    {&ScriptRuntime::ClassOf<QuarnEngine::Rect>,
     [](System::Object* v) { FieldValueStream::WriteRect(Unboxed<QuarnEngine::Rect>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadRect()); }, 16},
    {&ScriptRuntime::ClassOf<QuarnEngine::Mesh>,
     [](System::Object* v) { FieldValueStream::WriteMesh(ScriptRuntime::Cast<QuarnEngine::Mesh>(v)); },
     [](System::Object*) { return Ref<System::Object>(FieldValueStream::ReadMesh()); }, 1},
    {}, // PointWithValue
    {}, // PairWithCount
    {}, // NamedBlobA
    {}, // NamedBlobB
    {&ScriptRuntime::ClassOf<FourFieldValue>,
     [](System::Object* v) { FieldValueStream::WriteFourFieldValue(Unboxed<FourFieldValue>(v)); },
     [](System::Object*) { return Boxed(FieldValueStream::ReadFourFieldValue()); }, 16},
    {&ScriptRuntime::ClassOf<System::Collections::BitArray>,
     [](System::Object* v) { FieldValueStream::WriteBitArray(ScriptRuntime::Cast<System::Collections::BitArray>(v)); },
     [](System::Object*) { return Ref<System::Object>(FieldValueStream::ReadBitArray()); }, 4},
    {}, // OwnedFlaggedPoint
    {}, // OwnedPointWithValue
};
// InstallGameRow finds its rows by number, so a row added or moved in front of them shifts them.
// This check notices a wrong number of rows, not two that changed places.
static_assert(sizeof(s_Rows) / sizeof(s_Rows[0]) == 25, "the type table has 25 rows");

// Compares for the exact class, so an object of a derived class is not found under its base. A
// game row that is still empty has a null cls and is passed over, which makes its type an unknown
// one until the row is installed.
const Row* FindRow(const Class* cls)
{
    for (const Row& row : s_Rows)
        if (row.cls != nullptr && row.cls() == cls)
            return &row;
    return nullptr;
}

// The class a value is written by: an enum's is the int's (checked by the caller), a type object's the
// type's.
const Class* WriterClassOf(System::Object* value)
{
    // Is also accepts a class derived from System::Type, which the exact comparison in FindRow
    // would miss.
    if (ScriptRuntime::Is<System::Type>(value))
        return ScriptRuntime::ClassOf<System::Type>();
    return value->GetClass();
}

bool IsList(const Class* cls)
{
    // The name is the same for each element type, so a list of anything matches; "`1" is the
    // runtime's mark for one generic argument.
    return cls->IsGenericInstance() && std::strcmp(cls->GetName(), "List`1") == 0 &&
           std::strcmp(cls->GetNamespace(), "System.Collections.Generic") == 0;
}

bool IsSequence(const Class* cls)
{
    return cls->IsArray() || IsList(cls);
}

// The class a row is looked up by: an enum's rows are the int's.
const Class* RowClassOf(const Class* cls)
{
    return cls->IsEnum() ? ScriptRuntime::ClassOf<int32_t>() : cls;
}

// The fewest bytes a value of the class takes, for the count check of a sequence of them; 1 when no
// row knows it (its elements then fail on their own).
int32_t MinimumSizeOf(const Class* cls)
{
    // A nested sequence takes at least its own 4-byte count, even when it is empty.
    if (IsSequence(cls))
        return 4;
    const Row* row = FindRow(RowClassOf(cls));
    return row != nullptr ? row->minimumSize : 1;
}

void LogMissingRow(const char* direction, const Class* cls)
{
    QuarnEngine::Debug::LogError(System::String::FromUtf8(std::string("Field value stream: no ") + direction +
                                                          " for the type " + cls->GetFullName()));
}

// A sequence's element count and its elements as a fresh array of its element class (a list's items array
// holds more slots than elements; only the first count are read).
struct Elements
{
    ScriptRuntime::ArrayObject* array = nullptr;
    int64_t count = 0;
};

// Takes only what IsSequence accepts: a class that is neither an array nor a list need not have
// the two fields looked up below.
Elements ElementsOf(System::Object* sequence)
{
    const Class* cls = sequence->GetClass();
    if (cls->IsArray())
    {
        auto* array = static_cast<ScriptRuntime::ArrayObject*>(sequence);
        return {array, array->GetLength()};
    }
    const ScriptRuntime::Field* items = cls->FindField("_items");
    const ScriptRuntime::Field* size = cls->FindField("_size");
    char* base = reinterpret_cast<char*>(sequence);
    Elements elements;
    elements.array = *reinterpret_cast<ScriptRuntime::ArrayObject**>(base + items->GetOffset());
    // Copies a 4-byte field into the low half of the 8-byte count, which starts at zero; the cast
    // after it widens the number with its sign.
    std::memcpy(&elements.count, base + size->GetOffset(), sizeof(int32_t));
    elements.count = static_cast<int32_t>(elements.count);
    return elements;
}

// The element at index, boxed when the element class is a value type.
Ref<System::Object> ElementAt(ScriptRuntime::ArrayObject* array, int64_t index)
{
    Class* element = array->GetElementClass();
    if (!element->IsValueType())
        return Ref<System::Object>(array->GetObject(index));
    ScriptRuntime::BoxedValue* box = ScriptRuntime::BoxedValue::Create(element);
    Ref<System::Object> boxed = Ref<System::Object>::Adopt(box);
    const int32_t size = array->GetElementSize();
    // The slots lie back to back: element 3 of a 12-byte class starts at byte 36.
    std::memcpy(box->GetData(), array->GetData() + index * size, static_cast<size_t>(size));
    return boxed;
}

// Stores a read value (a box of the element's class or, for an enum, of its underlying int; or a
// reference) into the array's slot.
void StoreElement(ScriptRuntime::ArrayObject* array, int64_t index, const Ref<System::Object>& value)
{
    Class* element = array->GetElementClass();
    if (!element->IsValueType())
    {
        array->SetObject(index, value.Get());
        return;
    }
    // ReadValue answers null for an element class that has no row, after logging it.
    if (value.IsNull())
        return; // the zeroed slot stays
    const int32_t size = array->GetElementSize();
    std::memcpy(array->GetData() + index * size, ScriptRuntime::UnboxAddress(value.Get()), static_cast<size_t>(size));
}
// The byte list's items array and count, by its fields, so that bytes go in and out in one copy rather
// than an Add each (a mesh is megabytes).
struct ListBytes
{
    ScriptRuntime::ArrayObject* items;
    int32_t* size;
};

ListBytes ListBytesOf(System::Object* list)
{
    // The offsets are looked up once, from the first list that comes here, so later lists have to
    // be of the same class. A list of another element type must go through ElementsOf instead.
    static const int32_t s_Items = list->GetClass()->FindField("_items")->GetOffset();
    static const int32_t s_Size = list->GetClass()->FindField("_size")->GetOffset();
    char* base = reinterpret_cast<char*>(list);
    return {*reinterpret_cast<ScriptRuntime::ArrayObject**>(base + s_Items), reinterpret_cast<int32_t*>(base + s_Size)};
}

// Current is process-wide and unguarded: another thread would race the main thread's value.
void RequireMainThread()
{
    if (!ScriptRuntime::IsMainThread())
        ScriptRuntime::ThrowInvalidOperation("Field value stream: used from a thread other than the main thread");
}
} // namespace FieldValueStreamCpp
using namespace FieldValueStreamCpp;

// Makes an empty stream for writing and makes it the current one at once. Code that is still using
// another stream has to put that one back with set_Current afterwards.
void FieldValueStream::Ctor()
{
    System::Object::Ctor();
    RequireMainThread();
    buffer = ScriptRuntime::New<System::Collections::Generic::List<uint8_t>>();
    current = Ref<FieldValueStream>(this);
}

// Makes a stream over existing bytes, read from position on; null counts as no bytes. The array is
// shared with the caller, not copied, until a write moves its content into the buffer.
void FieldValueStream::Ctor(Ref<System::Array<uint8_t>> data)
{
    System::Object::Ctor();
    RequireMainThread();
    cachedBytes = data.IsNull() ? System::Array<uint8_t>::New(0) : data;
    buffer = ScriptRuntime::New<System::Collections::Generic::List<uint8_t>>();
    // While this is set the buffer is still empty and the content is cachedBytes alone.
    m_BytesOnlyCached = true;
    current = Ref<FieldValueStream>(this);
}

Ref<FieldValueStream> FieldValueStream::get_Current()
{
    RequireMainThread();
    return current;
}

// Null is accepted; the next typed read or write then raises InvalidOperationException in Stream.
void FieldValueStream::set_Current(Ref<FieldValueStream> value)
{
    RequireMainThread();
    current = value;
}

void FieldValueStream::InstallGameRow(FieldValueGameRow row, const FieldValueRow& entry)
{
    // Row numbers start at 1 and the table at 0: number 18 lands at index 17, the first of the
    // empty rows. The number is not checked here, so it has to be one of the table's.
    s_Rows[static_cast<int32_t>(row) - 1] = entry;
}

// Answers the whole content, whatever position is. The array may be the stream's own cache or the
// list's storage, so a caller must treat it as read-only. Reading calls this for each value, which
// is why an unchanged stream answers without a copy.
Ref<System::Array<uint8_t>> FieldValueStream::get_Bytes()
{
    if (m_BytesOnlyCached)
        return cachedBytes;
    const int32_t count = buffer->Count();
    // The length alone tells whether the cache is current. That is enough because writing appends
    // and leaves earlier bytes alone; code that changed a stored byte in place would get the old
    // content here.
    if (!cachedBytes.IsNull() && cachedBytes->Length() == count)
        return cachedBytes;
    // A mesh's form is megabytes: a new array of them would be fresh pages and a copy each time.
    const Ref<System::Array<uint8_t>>& items = buffer->ItemsArray();
    // A list that is exactly full can lend its own array. The next append needs a larger one, so
    // the lent array keeps its content.
    if (count > 0 && items->Length() == count)
    {
        cachedBytes = items;
        return cachedBytes;
    }
    // The copy below fills the array whole, so zeroing it first would be wasted work.
    cachedBytes = System::Array<uint8_t>::NewUnzeroed(count);
    if (count > 0)
        std::memcpy(cachedBytes->Data(), items->Data(), static_cast<size_t>(count));
    return cachedBytes;
}

// A write has to take the buffer from here and not from the field. A stream made over given bytes
// first gets them copied in, so new bytes follow the old: 8 given bytes and one written int make
// 12. Position stays where it was.
System::Collections::Generic::List<uint8_t>& FieldValueStream::WritableBuffer()
{
    if (m_BytesOnlyCached)
    {
        m_BytesOnlyCached = false;
        const int32_t length = cachedBytes->Length();
        if (length > 0)
            std::memcpy(buffer->AppendSlots(length), cachedBytes->Data(), static_cast<size_t>(length));
    }
    return *buffer.Get();
}

// The way from the typed methods to their stream. Using one off the main thread, or with no
// current stream, raises InvalidOperationException before any byte is touched.
FieldValueStream& FieldValueStream::Stream()
{
    RequireMainThread();
    if (current.IsNull())
        ScriptRuntime::ThrowInvalidOperation("Field value stream: no stream was made");
    return *current.Get();
}

void FieldValueStream::Append(const void* bytes, size_t count)
{
    // An empty write stops here, before the data pointer is used and before given bytes are copied
    // into the buffer.
    if (count == 0)
        return;
    System::Collections::Generic::List<uint8_t>& written = WritableBuffer();
    const int32_t before = written.Count();
    // The bytes are copied in at once: room past them is never read.
    written.EnsureCapacityUnzeroed(before + static_cast<int32_t>(count));
    // Taken after the capacity call, because growing a list replaces its items array and an
    // earlier pointer would lead to the old one.
    const ListBytes list = ListBytesOf(&written);
    std::memcpy(list.items->GetData() + before, bytes, count);
    *list.size = before + static_cast<int32_t>(count);
}

// Negative when position was set past the end; Take and RequireRoom then refuse even a request for
// no bytes.
int32_t FieldValueStream::Remaining()
{
    return get_Bytes()->Length() - position;
}

// Copies the next count bytes out and moves past them, or raises ArgumentException with position
// and out unchanged. With 12 bytes of data and position 10, two are left, so an int is refused and
// position stays 10.
void FieldValueStream::Take(void* out, size_t count)
{
    Ref<System::Array<uint8_t>> bytes = get_Bytes();
    if (position < 0 || static_cast<int64_t>(count) > Remaining())
        ScriptRuntime::ThrowArgument("Field value stream: " + std::to_string(count) + " bytes are needed at " +
                                     std::to_string(position) + ", the data holds " + std::to_string(bytes->Length()));
    std::memcpy(out, bytes->Data() + position, count);
    position += static_cast<int32_t>(count);
}

// Checks a count just read against the bytes after it, before anything is allocated for it. A
// count of 1000 Vector3 values needs 12000 bytes; with 300 left it is refused here, not after a
// large allocation. The product is 64-bit, so a huge count cannot wrap round to a small one.
void FieldValueStream::RequireRoom(int64_t count, int32_t minimumSize, int32_t countPosition)
{
    const int32_t left = Remaining();
    if (count * minimumSize <= left)
        return;
    // Back to the count itself, so the failed read has consumed nothing.
    position = countPosition;
    ScriptRuntime::ThrowArgument("Field value stream: the count " + std::to_string(count) + " at " +
                                 std::to_string(countPosition) + " is more than the " + std::to_string(left) +
                                 " bytes after it can hold");
}

void FieldValueStream::WriteByte(uint8_t value)
{
    Stream().Append(&value, 1);
}

uint8_t FieldValueStream::ReadByte()
{
    uint8_t value = 0;
    Stream().Take(&value, 1);
    return value;
}

void FieldValueStream::WriteInt32(int32_t value)
{
    // The value's four bytes go out in the machine's own order, as do those of the other numbers,
    // so data moves only between machines of the same byte order.
    Stream().Append(&value, sizeof(value));
}

int32_t FieldValueStream::ReadInt32()
{
    int32_t value = 0;
    Stream().Take(&value, sizeof(value));
    return value;
}

void FieldValueStream::WriteUInt32(uint32_t value)
{
    Stream().Append(&value, sizeof(value));
}

uint32_t FieldValueStream::ReadUInt32()
{
    uint32_t value = 0;
    Stream().Take(&value, sizeof(value));
    return value;
}

void FieldValueStream::WriteFloat(float value)
{
    Stream().Append(&value, sizeof(value));
}

float FieldValueStream::ReadFloat()
{
    float value = 0.0f;
    Stream().Take(&value, sizeof(value));
    return value;
}

void FieldValueStream::WriteDouble(double value)
{
    Stream().Append(&value, sizeof(value));
}

double FieldValueStream::ReadDouble()
{
    double value = 0.0;
    Stream().Take(&value, sizeof(value));
    return value;
}

void FieldValueStream::WriteBool(bool value)
{
    WriteByte(value ? 1 : 0);
}

bool FieldValueStream::ReadBool()
{
    // Any byte other than 0 reads as true, although WriteBool stores only 0 and 1.
    return ReadByte() != 0;
}

// Stores the length as an int and then one byte per UTF-16 unit, so "abc" takes 7 bytes. Null has
// no stored form and raises NullReferenceException before anything is written.
void FieldValueStream::WriteString(Ref<System::String> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    const int32_t length = value->GetLength();
    WriteInt32(length);
    System::Collections::Generic::List<uint8_t>& bytes = Stream().WritableBuffer();
    bytes.EnsureCapacity(bytes.Count() + length);
    const char16_t* units = value->GetChars();
    // Only the low byte of a unit is kept, so characters up to U+00FF come back as they were.
    // Storing more per unit would change the layout that ReadString and existing data rely on.
    for (int32_t i = 0; i < length; ++i)
        bytes.Add(static_cast<uint8_t>(units[i] & 0xFF));
}

Ref<System::String> FieldValueStream::ReadString()
{
    FieldValueStream& stream = Stream();
    const int32_t start = stream.position;
    const int32_t length = ReadInt32();
    // A negative length reads as an empty string too; position is then just past the length.
    if (length <= 0)
        return System::String::FromUtf8("");
    // One byte per character is needed. On failure position goes back to the length, not to the
    // first character.
    stream.RequireRoom(length, 1, start);
    std::u16string units(static_cast<size_t>(length), u'\0');
    const uint8_t* data = stream.get_Bytes()->Data() + stream.position;
    // Each byte becomes one character, the reverse of WriteString. The bytes are not UTF-8, and
    // decoding them as such would break those above 0x7F.
    for (int32_t i = 0; i < length; ++i)
        units[static_cast<size_t>(i)] = static_cast<char16_t>(data[i]);
    stream.position += length;
    return Ref<System::String>(ScriptRuntime::NewStringFromUtf16(units.data(), length));
}

void FieldValueStream::WriteVector2(Vector2 value)
{
    // Written from a plain float array, so the stored order is fixed here and does not depend on
    // how the struct lays out its members. The other vector types do the same.
    const float parts[] = {value.x, value.y};
    Stream().Append(parts, sizeof(parts));
}

Vector2 FieldValueStream::ReadVector2()
{
    float parts[2];
    Stream().Take(parts, sizeof(parts));
    return Vector2{parts[0], parts[1]};
}

void FieldValueStream::WriteVector3(Vector3 value)
{
    const float parts[] = {value.x, value.y, value.z};
    Stream().Append(parts, sizeof(parts));
}

Vector3 FieldValueStream::ReadVector3()
{
    float parts[3];
    Stream().Take(parts, sizeof(parts));
    return Vector3{parts[0], parts[1], parts[2]};
}

void FieldValueStream::WriteVector4(Vector4 value)
{
    const float parts[] = {value.x, value.y, value.z, value.w};
    Stream().Append(parts, sizeof(parts));
}

Vector4 FieldValueStream::ReadVector4()
{
    float parts[4];
    Stream().Take(parts, sizeof(parts));
    return Vector4{parts[0], parts[1], parts[2], parts[3]};
}

void FieldValueStream::WriteQuaternion(Quaternion value)
{
    const float parts[] = {value.x, value.y, value.z, value.w};
    Stream().Append(parts, sizeof(parts));
}

Quaternion FieldValueStream::ReadQuaternion()
{
    float parts[4];
    Stream().Take(parts, sizeof(parts));
    return Quaternion{parts[0], parts[1], parts[2], parts[3]};
}

// Writes a value by its runtime class, with nothing in the data to say which class that was.
// Sequences and enums are handled before the table because they have no rows of their own. A null
// value raises NullReferenceException.
void FieldValueStream::WriteValue(Ref<System::Object> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    const Class* cls = value->GetClass();
    if (IsSequence(cls))
    {
        // A sequence is its count followed by each element through WriteValue: the int array {5,
        // 7} takes 4 + 4 + 4 = 12 bytes, an empty one 4. A null element raises after the count and
        // the elements before it were written.
        const Elements elements = ElementsOf(value.Get());
        WriteInt32(static_cast<int32_t>(elements.count));
        for (int64_t i = 0; i < elements.count; ++i)
            WriteValue(ElementAt(elements.array, i));
        return;
    }
    if (cls->IsEnum())
    {
        // Through the int's row, as the enum's number; only a 32-bit one converts.
        if (cls->GetEnumUnderlyingClass() != ScriptRuntime::ClassOf<int32_t>())
            ScriptRuntime::ThrowInvalidCast(cls, ScriptRuntime::ClassOf<int32_t>());
        int32_t number = 0;
        // The check above makes sure that the box holds exactly the four bytes copied here.
        std::memcpy(&number, ScriptRuntime::UnboxAddress(value.Get()), sizeof(number));
        WriteInt32(number);
        return;
    }
    if (const Row* row = FindRow(WriterClassOf(value.Get())))
    {
        row->write(value.Get());
        return;
    }
    // No bytes are written in the value's place, so whatever is written next follows the previous
    // value directly.
    LogMissingRow("writer", cls);
}

// Reads a count and that many elements into a new array; for a list, the array then becomes its
// storage. Nested sequences come back here through ReadValue, so an array of int lists needs no
// code of its own.
Ref<System::Object> FieldValueStream::ReadSequence(Class* sequenceClass)
{
    FieldValueStream& stream = Stream();
    const bool isArray = sequenceClass->IsArray();
    Class* element = isArray ? sequenceClass->GetElementClass() : sequenceClass->GetGenericArguments()[0];
    const int32_t start = stream.position;
    const int32_t count = ReadInt32();
    // A negative count is an error for an array but an empty list for a list, so the two must not
    // be folded into one check.
    if (count < 0 && isArray)
    {
        stream.position = start;
        ScriptRuntime::ThrowArgumentOutOfRange("count");
    }
    const int32_t length = count < 0 ? 0 : count;
    // Has to come before the array is created, since the count is untested data until then. For an
    // int element the count 5 needs 20 bytes.
    stream.RequireRoom(length, MinimumSizeOf(element), start);
    ScriptRuntime::ArrayObject* made = ScriptRuntime::ArrayObject::Create(element, length);
    if (made == nullptr)
        ScriptRuntime::Detail::ThrowOutOfMemory();
    Ref<System::Object> array = Ref<System::Object>::Adopt(made);
    System::Type* elementType = element->GetSystemType();
    // Elements are read without an owner, so a row whose reader uses one gets null here. An
    // element that fails raises out of the loop and the partly filled array is dropped.
    for (int32_t i = 0; i < length; ++i)
        StoreElement(made, i, ReadValue(Ref<System::Type>(elementType), Ref<System::Object>()));
    if (isArray)
        return array;
    // A list of the same generic arguments over the filled items (its items and count by their fields).
    Ref<System::Object> list(ScriptRuntime::AllocateObject(sequenceClass));
    char* base = reinterpret_cast<char*>(list.Get());
    *reinterpret_cast<Ref<System::Object>*>(base + sequenceClass->FindField("_items")->GetOffset()) = array;
    // The array was made with exactly this many slots, so the list starts full and its first added
    // element makes it grow.
    std::memcpy(base + sequenceClass->FindField("_size")->GetOffset(), &length, sizeof(length));
    return list;
}

// Reads one value of the asked type, which has to be the type it was written as: the bytes cannot
// show a mismatch. The owner goes only to the row's reader. An enum is read through the int row
// and so comes back as a boxed int, not as a box of the enum.
Ref<System::Object> FieldValueStream::ReadValue(Ref<System::Type> type, Ref<System::Object> owner)
{
    if (type.IsNull())
        ScriptRuntime::ThrowArgumentNull("type");
    Class* cls = type->GetRuntimeClass();
    FieldValueStream& stream = Stream();
    // Remembered for the catch below. A sequence or a curve can fail many elements in, long after
    // position has moved past its start.
    const int32_t start = stream.position;
    try
    {
        if (IsSequence(cls))
            return ReadSequence(cls);
        if (const Row* row = FindRow(RowClassOf(cls)))
            return row->read(owner.Get());
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        // A value that does not read consumes nothing, wherever inside it the bytes ran out.
        stream.position = start;
        // Thrown on after the rewind, so the caller sees the original error and can go on from a
        // known position.
        throw;
    }
    LogMissingRow("reader", cls);
    // Without a row the size of the value is unknown, so position stays where it is; null is the
    // only sign to the caller besides the log.
    return Ref<System::Object>();
}

// Reads a count that items of at least minimumSize bytes follow. Unlike the list, string and curve
// readers, which take a negative count as empty, it raises ArgumentOutOfRangeException for one.
// Both failures leave position on the count.
int32_t FieldValueStream::ReadCount(int32_t minimumSize)
{
    FieldValueStream& stream = Stream();
    const int32_t start = stream.position;
    const int32_t count = ReadInt32();
    if (count < 0)
    {
        stream.position = start;
        ScriptRuntime::ThrowArgumentOutOfRange("count");
    }
    stream.RequireRoom(count, minimumSize, start);
    return count;
}

void FieldValueStream::ReadFloats(float* out, int32_t count)
{
    // One Take for the whole run, so either all the floats are read or position does not move.
    Stream().Take(out, sizeof(float) * static_cast<size_t>(count));
}

void FieldValueStream::WriteFloats(const float* values, int32_t count)
{
    Stream().Append(values, sizeof(float) * static_cast<size_t>(count));
}

void FieldValueStream::WriteColor(QuarnEngine::Color value)
{
    const float parts[] = {value.r, value.g, value.b, value.a};
    WriteFloats(parts, 4);
}

QuarnEngine::Color FieldValueStream::ReadColor()
{
    float parts[4];
    ReadFloats(parts, 4);
    return QuarnEngine::Color{parts[0], parts[1], parts[2], parts[3]};
}

void FieldValueStream::WriteRect(QuarnEngine::Rect value)
{
    // Stored as the minimum corner and the size, not as two corners: a rectangle from (1, 2) to
    // (4, 6) is written as 1, 2, 3, 4.
    const float parts[] = {value.m_XMin, value.m_YMin, value.m_Width, value.m_Height};
    WriteFloats(parts, 4);
}

QuarnEngine::Rect FieldValueStream::ReadRect()
{
    float parts[4];
    ReadFloats(parts, 4);
    QuarnEngine::Rect rect{};
    rect.m_XMin = parts[0];
    rect.m_YMin = parts[1];
    rect.m_Width = parts[2];
    rect.m_Height = parts[3];
    return rect;
}

namespace FieldValueStreamCpp
{
// The name Type.GetType takes back: a nested class as "Namespace.Outer+Inner" (the runtime's own full
// name of a nested class is its bare name, which resolves to nothing).
std::string TypeNameOf(const Class* cls)
{
    // Works outwards through the declaring classes, so only the outermost name carries the
    // namespace: D inside C inside Brenvik.B gives "Brenvik.B+C+D".
    if (const Class* outer = cls->GetDeclaringClass())
        return TypeNameOf(outer) + "+" + cls->GetName();
    return cls->GetFullName();
}
} // namespace FieldValueStreamCpp

void FieldValueStream::WriteType(Ref<System::Type> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    WriteString(System::String::FromUtf8(TypeNameOf(value->GetRuntimeClass())));
}

Ref<System::Type> FieldValueStream::ReadType()
{
    Ref<System::String> name = ReadString();
    const std::string text = name->ToUtf8();
    // A comma means that the name already says which image it belongs to, so it is looked up as it
    // stands. A bare "Brenvik.CollectMode" is first tried as "Brenvik.CollectMode, Brenvik.dll".
    if (text.find(',') == std::string::npos)
    {
        Ref<System::Type> inGame = System::Type::GetType(System::String::FromUtf8(text + ", " + kGameImage));
        if (!inGame.IsNull())
            return inGame;
    }
    // Also reached by a bare name that the game's image does not hold, such as that of a class
    // from a library.
    return System::Type::GetType(name);
}

void FieldValueStream::WriteBytes(Ref<System::Array<uint8_t>> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    // The count goes out even for an empty array, since ReadBytes expects it; Append then adds
    // nothing.
    WriteInt32(value->Length());
    Stream().Append(value->Data(), static_cast<size_t>(value->Length()));
}

Ref<System::Array<uint8_t>> FieldValueStream::ReadBytes()
{
    // Each item is one byte, so the count may be at most the number of bytes left. That keeps the
    // allocation below no larger than the data.
    const int32_t count = ReadCount(1);
    // Take fills it whole or throws, and then nobody sees it.
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::NewUnzeroed(count);
    Stream().Take(bytes->Data(), static_cast<size_t>(count));
    return bytes;
}

void FieldValueStream::WriteAnimationCurve(Ref<QuarnEngine::AnimationCurve> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<System::Array<QuarnEngine::Keyframe>> keys = value->get_keys();
    // The layout is the key count, 20 bytes per key and the two wrap modes: a curve of 2 keys
    // takes 4 + 40 + 8 = 52 bytes. The table's minimum of 12 is the curve without keys.
    WriteInt32(keys->Length());
    for (const QuarnEngine::Keyframe& key : *keys)
    {
        const float parts[] = {key.m_Time, key.m_Value, key.m_InSlope, key.m_OutSlope};
        WriteFloats(parts, 4);
        WriteInt32(0); // the tangent mode: kept for the layout, never read
    }
    WriteInt32(static_cast<int32_t>(value->get_preWrapMode()));
    WriteInt32(static_cast<int32_t>(value->get_postWrapMode()));
}

Ref<QuarnEngine::AnimationCurve> FieldValueStream::ReadAnimationCurve()
{
    // Four floats and the tangent mode per key; the wrap modes are checked by their own reads. A
    // negative count is no key.
    FieldValueStream& stream = Stream();
    const int32_t start = stream.position;
    const int32_t stored = ReadInt32();
    const int32_t count = stored < 0 ? 0 : stored;
    // 20 is four floats and the 4-byte tangent mode, so 3 keys need 60 bytes. The 8 bytes of the
    // wrap modes are not counted here.
    stream.RequireRoom(count, 20, start);
    Ref<QuarnEngine::AnimationCurve> curve = ScriptRuntime::New<QuarnEngine::AnimationCurve>();
    for (int32_t i = 0; i < count; ++i)
    {
        float parts[4];
        ReadFloats(parts, 4);
        // Read only to step over the tangent mode; without it the next key would start four bytes
        // early.
        ReadInt32();
        QuarnEngine::Keyframe key{};
        key.Ctor(parts[0], parts[1], parts[2], parts[3]);
        curve->AddKey(key);
    }
    const int32_t preWrap = ReadInt32();
    const int32_t postWrap = ReadInt32();
    curve->set_preWrapMode(static_cast<QuarnEngine::WrapMode>(preWrap));
    curve->set_postWrapMode(static_cast<QuarnEngine::WrapMode>(postWrap));
    return curve;
}

void FieldValueStream::WriteMinMaxCurve(MinMaxCurve value)
{
    // Checked before the multiplier goes out, so a value without this curve leaves the stream
    // unchanged. Only the multiplier and this one curve are stored; the struct's other state does
    // not come back.
    if (value.m_CurveMax.IsNull())
        ScriptRuntime::ThrowNullReference();
    WriteFloat(value.m_CurveMultiplier);
    WriteAnimationCurve(value.m_CurveMax);
}

MinMaxCurve FieldValueStream::ReadMinMaxCurve()
{
    // Read in a statement of its own: C++ leaves the order of call arguments open, so reading both
    // inside the Ctor call could take the curve's bytes first.
    const float multiplier = ReadFloat();
    MinMaxCurve curve{};
    curve.Ctor(multiplier, ReadAnimationCurve());
    return curve;
}

void FieldValueStream::WriteBitArray(Ref<System::Collections::BitArray> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Rounds up to whole bytes: 8 bits take 1 byte, 9 take 2. The sum is 64-bit because adding 7
    // to a length near the int limit would overflow.
    const int32_t byteCount = static_cast<int32_t>((static_cast<int64_t>(value->get_Length()) + 7) / 8);
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(byteCount);
    value->CopyTo(bytes, 0);
    WriteBytes(bytes);
}

Ref<System::Collections::BitArray> FieldValueStream::ReadBitArray()
{
    // The bit length is not stored, so the array comes back with 8 bits per byte: one written with
    // 9 bits returns with 16, the extra ones being the unused bits of the last byte.
    return ScriptRuntime::New<System::Collections::BitArray>(ReadBytes());
}

void FieldValueStream::WriteFourFieldValue(FourFieldValue value)
{
    WriteFloat(value.first);
    WriteInt32(value.second);
    // The fourth field goes out before the third. ReadFourFieldValue relies on this order, and as
    // both are floats a swap on one side would exchange their values without an error.
    WriteFloat(value.fourth);
    WriteFloat(value.third);
}

FourFieldValue FieldValueStream::ReadFourFieldValue()
{
    FourFieldValue value{};
    value.first = ReadFloat();
    value.second = ReadInt32();
    // Fourth before third, as they were written.
    value.fourth = ReadFloat();
    value.third = ReadFloat();
    return value;
}

namespace FieldValueStreamCpp
{
// count floats of the bytes at Current's position, which moves past them; ArgumentException, with
// nothing consumed, when fewer are left.
template <class T> T ReadFloatsFrom(const Ref<System::Array<uint8_t>>& bytes, FieldValueStream& stream)
{
    if (bytes.IsNull())
        ScriptRuntime::ThrowArgumentNull("bytes");
    T value{};
    // The room is measured against the array passed in, not against the stream's own data, though
    // position is the stream's. At position 8 of 20 bytes a Vector3 just fits, ending at 20, while
    // a Vector4 would end at 24 and raises.
    if (stream.position < 0 || static_cast<int64_t>(stream.position) + static_cast<int64_t>(sizeof(T)) > bytes->Length())
        ScriptRuntime::ThrowArgument("Field value stream: " + std::to_string(sizeof(T)) + " bytes are needed at " +
                                     std::to_string(stream.position) + ", the data holds " +
                                     std::to_string(bytes->Length()));
    // Copies the struct as a whole, so T has to be made of nothing but its floats, in stored order
    // and without padding.
    std::memcpy(&value, bytes->Data() + stream.position, sizeof(T));
    stream.position += static_cast<int32_t>(sizeof(T));
    return value;
}
} // namespace FieldValueStreamCpp

Vector3 FieldValueStream::ReadVector3From(Ref<System::Array<uint8_t>> bytes)
{
    // Only position is used of the current stream, so one has to exist even though the bytes come
    // from elsewhere. Successive calls walk through the array, 12 bytes at a time here.
    return ReadFloatsFrom<Vector3>(bytes, Stream());
}

Vector4 FieldValueStream::ReadVector4From(Ref<System::Array<uint8_t>> bytes)
{
    return ReadFloatsFrom<Vector4>(bytes, Stream());
}
} // namespace Brenvik
