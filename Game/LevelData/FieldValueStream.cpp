#include "Game/LevelData/FieldValueStream.h"

#include "ScriptAPI/Debug.h"

#include <cstring>
#include <string>

namespace Brenvik
{
using ScriptRuntime::Class;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;

namespace FieldValueStreamCpp
{
// One row of the type table: its class, how a value of it (boxed, or the string itself) is written
// and read, and the fewest bytes one value takes (what a count of them must leave room for).
struct Row
{
    Class* (*cls)();
    void (*write)(System::Object* value);
    Ref<System::Object> (*read)();
    int32_t minimumSize;
};

template <class T> const T& Unboxed(System::Object* value)
{
    return ScriptRuntime::Unbox<T>(value);
}

template <class T> Ref<System::Object> Boxed(T value)
{
    return ScriptRuntime::Box(value);
}

const Row kRows[] = {
    {&ScriptRuntime::ClassOf<uint8_t>, [](System::Object* v) { FieldValueStream::WriteByte(Unboxed<uint8_t>(v)); },
     [] { return Boxed(FieldValueStream::ReadByte()); }, 1},
    {&ScriptRuntime::ClassOf<int32_t>, [](System::Object* v) { FieldValueStream::WriteInt32(Unboxed<int32_t>(v)); },
     [] { return Boxed(FieldValueStream::ReadInt32()); }, 4},
    {&ScriptRuntime::ClassOf<uint32_t>, [](System::Object* v) { FieldValueStream::WriteUInt32(Unboxed<uint32_t>(v)); },
     [] { return Boxed(FieldValueStream::ReadUInt32()); }, 4},
    {&ScriptRuntime::ClassOf<float>, [](System::Object* v) { FieldValueStream::WriteFloat(Unboxed<float>(v)); },
     [] { return Boxed(FieldValueStream::ReadFloat()); }, 4},
    {&ScriptRuntime::ClassOf<System::String>,
     [](System::Object* v) { FieldValueStream::WriteString(ScriptRuntime::Cast<System::String>(v)); },
     [] { return Ref<System::Object>(FieldValueStream::ReadString()); }, 4},
    {&ScriptRuntime::ClassOf<double>, [](System::Object* v) { FieldValueStream::WriteDouble(Unboxed<double>(v)); },
     [] { return Boxed(FieldValueStream::ReadDouble()); }, 8},
    {&ScriptRuntime::ClassOf<bool>, [](System::Object* v) { FieldValueStream::WriteBool(Unboxed<bool>(v)); },
     [] { return Boxed(FieldValueStream::ReadBool()); }, 1},
    {&ScriptRuntime::ClassOf<Vector3>, [](System::Object* v) { FieldValueStream::WriteVector3(Unboxed<Vector3>(v)); },
     [] { return Boxed(FieldValueStream::ReadVector3()); }, 12},
    {&ScriptRuntime::ClassOf<Vector4>, [](System::Object* v) { FieldValueStream::WriteVector4(Unboxed<Vector4>(v)); },
     [] { return Boxed(FieldValueStream::ReadVector4()); }, 16},
    {&ScriptRuntime::ClassOf<Vector2>, [](System::Object* v) { FieldValueStream::WriteVector2(Unboxed<Vector2>(v)); },
     [] { return Boxed(FieldValueStream::ReadVector2()); }, 8},
    {&ScriptRuntime::ClassOf<Quaternion>,
     [](System::Object* v) { FieldValueStream::WriteQuaternion(Unboxed<Quaternion>(v)); },
     [] { return Boxed(FieldValueStream::ReadQuaternion()); }, 16},
};

const Row* FindRow(const Class* cls)
{
    for (const Row& row : kRows)
        if (row.cls() == cls)
            return &row;
    return nullptr;
}

bool IsList(const Class* cls)
{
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
    if (value.IsNull())
        return; // the zeroed slot stays
    const int32_t size = array->GetElementSize();
    std::memcpy(array->GetData() + index * size, ScriptRuntime::UnboxAddress(value.Get()), static_cast<size_t>(size));
}
} // namespace FieldValueStreamCpp
using namespace FieldValueStreamCpp;

void FieldValueStream::Ctor()
{
    System::Object::Ctor();
    buffer = ScriptRuntime::New<System::Collections::Generic::List<uint8_t>>();
    current = Ref<FieldValueStream>(this);
}

void FieldValueStream::Ctor(Ref<System::Array<uint8_t>> data)
{
    System::Object::Ctor();
    cachedBytes = data.IsNull() ? System::Array<uint8_t>::New(0) : data;
    const int32_t length = cachedBytes->Length();
    buffer = ScriptRuntime::New<System::Collections::Generic::List<uint8_t>>(length);
    for (int32_t i = 0; i < length; ++i)
        buffer->Add((*cachedBytes)[i]);
    current = Ref<FieldValueStream>(this);
}

Ref<System::Array<uint8_t>> FieldValueStream::get_Bytes()
{
    const int32_t count = buffer->Count();
    if (!cachedBytes.IsNull() && cachedBytes->Length() == count)
        return cachedBytes;
    cachedBytes = System::Array<uint8_t>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*cachedBytes)[i] = (*buffer)[i];
    return cachedBytes;
}

FieldValueStream& FieldValueStream::Stream()
{
    if (current.IsNull())
        ScriptRuntime::ThrowInvalidOperation("Field value stream: no stream was made");
    return *current.Get();
}

void FieldValueStream::Append(const void* bytes, size_t count)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    buffer->EnsureCapacity(buffer->Count() + static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i)
        buffer->Add(data[i]);
}

int32_t FieldValueStream::Remaining()
{
    return get_Bytes()->Length() - position;
}

void FieldValueStream::Take(void* out, size_t count)
{
    Ref<System::Array<uint8_t>> bytes = get_Bytes();
    if (position < 0 || static_cast<int64_t>(count) > Remaining())
        ScriptRuntime::ThrowArgument("Field value stream: " + std::to_string(count) + " bytes are needed at " +
                                     std::to_string(position) + ", the data holds " + std::to_string(bytes->Length()));
    std::memcpy(out, bytes->Data() + position, count);
    position += static_cast<int32_t>(count);
}

void FieldValueStream::RequireRoom(int64_t count, int32_t minimumSize, int32_t countPosition)
{
    const int32_t left = Remaining();
    if (count * minimumSize <= left)
        return;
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
    return ReadByte() != 0;
}

void FieldValueStream::WriteString(Ref<System::String> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    const int32_t length = value->GetLength();
    WriteInt32(length);
    FieldValueStream& stream = Stream();
    stream.buffer->EnsureCapacity(stream.buffer->Count() + length);
    const char16_t* units = value->GetChars();
    for (int32_t i = 0; i < length; ++i)
        stream.buffer->Add(static_cast<uint8_t>(units[i] & 0xFF));
}

Ref<System::String> FieldValueStream::ReadString()
{
    FieldValueStream& stream = Stream();
    const int32_t start = stream.position;
    const int32_t length = ReadInt32();
    if (length <= 0)
        return System::String::FromUtf8("");
    stream.RequireRoom(length, 1, start);
    std::u16string units(static_cast<size_t>(length), u'\0');
    const uint8_t* data = stream.get_Bytes()->Data() + stream.position;
    for (int32_t i = 0; i < length; ++i)
        units[static_cast<size_t>(i)] = static_cast<char16_t>(data[i]);
    stream.position += length;
    return Ref<System::String>(ScriptRuntime::NewStringFromUtf16(units.data(), length));
}

void FieldValueStream::WriteVector2(Vector2 value)
{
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

void FieldValueStream::WriteValue(Ref<System::Object> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    const Class* cls = value->GetClass();
    if (IsSequence(cls))
    {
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
        std::memcpy(&number, ScriptRuntime::UnboxAddress(value.Get()), sizeof(number));
        WriteInt32(number);
        return;
    }
    if (const Row* row = FindRow(cls))
    {
        row->write(value.Get());
        return;
    }
    LogMissingRow("writer", cls);
}

Ref<System::Object> FieldValueStream::ReadSequence(Class* sequenceClass)
{
    FieldValueStream& stream = Stream();
    const bool isArray = sequenceClass->IsArray();
    Class* element = isArray ? sequenceClass->GetElementClass() : sequenceClass->GetGenericArguments()[0];
    const int32_t start = stream.position;
    const int32_t count = ReadInt32();
    if (count < 0 && isArray)
    {
        stream.position = start;
        ScriptRuntime::ThrowArgumentOutOfRange("count");
    }
    const int32_t length = count < 0 ? 0 : count;
    stream.RequireRoom(length, MinimumSizeOf(element), start);
    ScriptRuntime::ArrayObject* made = ScriptRuntime::ArrayObject::Create(element, length);
    if (made == nullptr)
        ScriptRuntime::Detail::ThrowOutOfMemory();
    Ref<System::Object> array = Ref<System::Object>::Adopt(made);
    System::Type* elementType = element->GetSystemType();
    for (int32_t i = 0; i < length; ++i)
        StoreElement(made, i, ReadValue(Ref<System::Type>(elementType), Ref<System::Object>()));
    if (isArray)
        return array;
    // A list of the same generic arguments over the filled items (its items and count by their fields).
    Ref<System::Object> list(ScriptRuntime::AllocateObject(sequenceClass));
    char* base = reinterpret_cast<char*>(list.Get());
    *reinterpret_cast<Ref<System::Object>*>(base + sequenceClass->FindField("_items")->GetOffset()) = array;
    std::memcpy(base + sequenceClass->FindField("_size")->GetOffset(), &length, sizeof(length));
    return list;
}

Ref<System::Object> FieldValueStream::ReadValue(Ref<System::Type> type, Ref<System::Object> owner)
{
    if (type.IsNull())
        ScriptRuntime::ThrowArgumentNull("type");
    Class* cls = type->GetRuntimeClass();
    FieldValueStream& stream = Stream();
    const int32_t start = stream.position;
    try
    {
        if (IsSequence(cls))
            return ReadSequence(cls);
        if (const Row* row = FindRow(RowClassOf(cls)))
            return row->read();
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        // A value that does not read consumes nothing, wherever inside it the bytes ran out.
        stream.position = start;
        throw;
    }
    LogMissingRow("reader", cls);
    return Ref<System::Object>();
}
} // namespace Brenvik
