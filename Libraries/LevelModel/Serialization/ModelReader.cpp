// The level model's readers: one per known type over libprotobuf's coded input stream. Reads merge
// into the object they are given (the constructor's initial values survive for absent fields); every
// length is checked against the bytes left before anything is allocated; nesting, of messages and of
// skipped groups alike, stops at the shared limit.
#include "Libraries/LevelModel/Serialization/ModelWire.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace KolvaneProtocolBuffersModel::ModelWire
{
using google::protobuf::io::CodedInputStream;
using google::protobuf::internal::WireFormatLite;
using System::Collections::Generic::List;

namespace ModelReaderFields
{
int32_t FieldOf(uint32_t tag)
{
    return WireFormatLite::GetTagFieldNumber(tag);
}

WireFormatLite::WireType WireOf(uint32_t tag)
{
    return WireFormatLite::GetTagWireType(tag);
}

// A number field's bits as they arrived: a varint, or 32 or 64 fixed bits.
struct Number
{
    uint64_t bits;
    int32_t fixedWidth; // 0 for a varint
};
} // namespace ModelReaderFields

using namespace ModelReaderFields;

class Reader
{
public:
    Reader(const uint8_t* data, uint32_t size) : m_In(data, static_cast<int>(size))
    {
        m_In.SetRecursionLimit(KnownTypes::kNestingLimit);
        m_In.PushLimit(static_cast<int>(size));
    }

    // The next field's tag; 0 at the end of the current message (its length, or its end-group).
    uint32_t NextField()
    {
        const uint32_t tag = m_In.ReadTag();
        if (tag == 0)
        {
            // ReadTag answers 0 both at the end and for a 0 byte where a tag belongs.
            if (!m_In.ConsumedEntireMessage())
                ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "field number 0 or a broken tag");
            if (m_GroupEnd != 0)
                ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "the data ends inside a group");
            return 0;
        }
        if (FieldOf(tag) == 0)
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "field number 0");
        const int wire = WireOf(tag);
        if (wire == WireFormatLite::WIRETYPE_END_GROUP)
        {
            if (tag != m_GroupEnd)
                ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "an end-group with no open group");
            return 0;
        }
        if (wire > WireFormatLite::WIRETYPE_FIXED32)
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "an unknown wire type");
        return tag;
    }

    uint64_t ReadUInt64(uint32_t tag) { return ReadNumber(tag).bits; }

    int64_t ReadInt64(uint32_t tag)
    {
        const Number number = ReadNumber(tag);
        if (number.fixedWidth == 32)
            return static_cast<int32_t>(static_cast<uint32_t>(number.bits));
        return static_cast<int64_t>(number.bits);
    }

    int32_t ReadInt32(uint32_t tag)
    {
        const int64_t value = ReadInt64(tag);
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            ModelSerializationException::Raise(ModelSerializationErrorKind::Overflow, "an int32 field's value does not fit 32 bits");
        return static_cast<int32_t>(value);
    }

    // Also the base of uint16, uint8 and bool, with their own ranges.
    uint32_t ReadUInt32(uint32_t tag, uint32_t maximum = std::numeric_limits<uint32_t>::max())
    {
        const uint64_t value = ReadNumber(tag).bits;
        if (value > maximum)
            ModelSerializationException::Raise(ModelSerializationErrorKind::Overflow, "an unsigned field's value is out of its range");
        return static_cast<uint32_t>(value);
    }

    uint16_t ReadUInt16(uint32_t tag) { return static_cast<uint16_t>(ReadUInt32(tag, 0xFFFF)); }
    bool ReadBool(uint32_t tag) { return ReadUInt32(tag, 1) != 0; }

    template <class E> E ReadEnum(uint32_t tag)
    {
        const int32_t number = ReadInt32(tag);
        if (!KnownTypes::IsMember<E>(number))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Enumeration, "an enumeration number is not a member");
        return static_cast<E>(number);
    }

    // 32 bits, or a double narrowed.
    float ReadFloat(uint32_t tag)
    {
        const int wire = WireOf(tag);
        if (wire != WireFormatLite::WIRETYPE_FIXED32 && wire != WireFormatLite::WIRETYPE_FIXED64)
            ModelSerializationException::Raise(ModelSerializationErrorKind::WireType, "a float field with a wire type other than 32 or 64 bits");
        const Number number = ReadNumber(tag);
        if (number.fixedWidth == 32)
            return std::bit_cast<float>(static_cast<uint32_t>(number.bits));
        const double wide = std::bit_cast<double>(number.bits);
        if (std::isfinite(wide) && std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Overflow, "a double beyond the range of a float");
        return static_cast<float>(wide);
    }

    Ref<System::String> ReadText(uint32_t tag)
    {
        if (WireOf(tag) != WireFormatLite::WIRETYPE_LENGTH_DELIMITED)
            ModelSerializationException::Raise(ModelSerializationErrorKind::WireType, "a text field that is not length-delimited");
        const uint32_t length = ReadLength();
        const void* bytes = nullptr;
        int available = 0;
        // The whole document is one flat buffer, so the checked length lies within it.
        m_In.GetDirectBufferPointer(&bytes, &available);
        Ref<System::String> text = System::String::FromUtf8(
            std::string_view(static_cast<const char*>(bytes), length));
        m_In.Skip(static_cast<int>(length));
        return text;
    }

    // Reads a sub-message, length-delimited or as a group, into the given object or a new one.
    template <class T> Ref<T> ReadMessage(uint32_t tag, Ref<T> into);

    // One element per occurrence, so interleaved runs of a field all reach the same list.
    template <class T> void ReadRepeated(uint32_t tag, Ref<List<T>>& list)
    {
        if (list.IsNull())
            list = ScriptRuntime::New<List<T>>();
        list->Add(ReadMessage<T>(tag, Ref<T>()));
    }

    // Unknown fields of every wire type; a group with what it nests.
    void Skip(uint32_t tag)
    {
        if (WireOf(tag) == WireFormatLite::WIRETYPE_START_GROUP)
        {
            InGroup(tag, [this] {
                while (const uint32_t inner = NextField())
                    Skip(inner);
            });
            return;
        }
        if (WireOf(tag) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED)
        {
            m_In.Skip(static_cast<int>(ReadLength()));
            return;
        }
        if (!WireFormatLite::SkipField(&m_In, tag))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a field is cut short");
    }

private:
    Number ReadNumber(uint32_t tag)
    {
        Number number{0, 0};
        bool read = false;
        switch (WireOf(tag))
        {
        case WireFormatLite::WIRETYPE_VARINT:
            read = m_In.ReadVarint64(&number.bits);
            break;
        case WireFormatLite::WIRETYPE_FIXED64:
            number.fixedWidth = 64;
            read = m_In.ReadLittleEndian64(&number.bits);
            break;
        case WireFormatLite::WIRETYPE_FIXED32:
        {
            uint32_t bits = 0;
            number.fixedWidth = 32;
            read = m_In.ReadLittleEndian32(&bits);
            number.bits = bits;
            break;
        }
        default:
            ModelSerializationException::Raise(ModelSerializationErrorKind::WireType, "a number field with a length-delimited or group wire type");
        }
        if (!read)
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a number is cut short");
        return number;
    }

    // A length that fits the bytes left in the current message.
    uint32_t ReadLength()
    {
        uint64_t length = 0;
        if (!m_In.ReadVarint64(&length))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a length is cut short");
        if (length > static_cast<uint64_t>(m_In.BytesUntilLimit()))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a length beyond the data");
        return static_cast<uint32_t>(length);
    }

    void EnterNested()
    {
        if (!m_In.IncrementRecursionDepth())
            ModelSerializationException::Raise(ModelSerializationErrorKind::TooDeep, "messages nest deeper than the limit");
    }

    // Runs body inside the group a start-group tag opens, which must close with its own end-group.
    template <class Body> void InGroup(uint32_t tag, Body body)
    {
        EnterNested();
        const uint32_t outer = m_GroupEnd;
        m_GroupEnd = WireFormatLite::MakeTag(FieldOf(tag), WireFormatLite::WIRETYPE_END_GROUP);
        body();
        m_GroupEnd = outer;
        m_In.DecrementRecursionDepth();
    }

    // Runs body over the next length-prefixed bytes, which it must consume exactly.
    template <class Body> void InLength(Body body)
    {
        const uint32_t length = ReadLength();
        EnterNested();
        const CodedInputStream::Limit limit = m_In.PushLimit(static_cast<int>(length));
        const uint32_t outer = m_GroupEnd;
        m_GroupEnd = 0;
        body();
        m_GroupEnd = outer;
        m_In.PopLimit(limit);
        m_In.DecrementRecursionDepth();
    }

    CodedInputStream m_In;
    // The end-group tag that closes the innermost open group; 0 outside groups.
    uint32_t m_GroupEnd = 0;
};

namespace ModelReaderFields
{
void ReadFields(Reader& reader, UInt16Message& message)
{
    while (const uint32_t tag = reader.NextField())
    {
        if (FieldOf(tag) == 1)
            message.Value = reader.ReadUInt16(tag);
        else
            reader.Skip(tag);
    }
}

// Vector messages: the first fields of X, Y, Z, W.
void ReadComponents(Reader& reader, float* const* components, int32_t count)
{
    while (const uint32_t tag = reader.NextField())
    {
        const int32_t field = FieldOf(tag);
        if (field >= 1 && field <= count)
            *components[field - 1] = reader.ReadFloat(tag);
        else
            reader.Skip(tag);
    }
}

void ReadFields(Reader& reader, Vector2Message& message)
{
    float* const components[] = {&message.X, &message.Y};
    ReadComponents(reader, components, 2);
}

void ReadFields(Reader& reader, Vector3Message& message)
{
    float* const components[] = {&message.X, &message.Y, &message.Z};
    ReadComponents(reader, components, 3);
}

void ReadFields(Reader& reader, Vector4Message& message)
{
    float* const components[] = {&message.X, &message.Y, &message.Z, &message.W};
    ReadComponents(reader, components, 4);
}

void ReadFields(Reader& reader, PackedSegment& segment)
{
    while (const uint32_t tag = reader.NextField())
    {
        if (FieldOf(tag) == 1)
            segment.Word = reader.ReadUInt64(tag);
        else
            reader.Skip(tag);
    }
}

void ReadFields(Reader& reader, BridgeModelMessage& model)
{
    while (const uint32_t tag = reader.NextField())
    {
        switch (FieldOf(tag))
        {
        case 1:
            reader.ReadRepeated(tag, model.Segments);
            break;
        case 21:
            model.Shift = reader.ReadEnum<ShiftState>(tag);
            break;
        default:
            reader.Skip(tag);
        }
    }
}

void ReadFields(Reader& reader, LegacySegmentMessage& segment)
{
    while (const uint32_t tag = reader.NextField())
    {
        switch (FieldOf(tag))
        {
        case 1:
            segment.Kind = reader.ReadEnum<SegmentKind>(tag);
            break;
        case 2:
            segment.Start = reader.ReadMessage(tag, segment.Start);
            break;
        case 3:
            segment.End = reader.ReadMessage(tag, segment.End);
            break;
        case 4:
            segment.Mode = reader.ReadEnum<SegmentMode>(tag);
            break;
        default:
            reader.Skip(tag);
        }
    }
}

void ReadFields(Reader& reader, LegacyBridgeModelMessage& model)
{
    while (const uint32_t tag = reader.NextField())
    {
        if (FieldOf(tag) == 1)
            reader.ReadRepeated(tag, model.Segments);
        else
            reader.Skip(tag);
    }
}

void ReadFields(Reader& reader, BridgeFileHeaderMessage& header)
{
    while (const uint32_t tag = reader.NextField())
    {
        if (FieldOf(tag) == 21)
            header.Version = reader.ReadEnum<BridgeFormatVersion>(tag);
        else
            reader.Skip(tag);
    }
}

// Pairs: field 1 the name, field 2 the value read by readValue.
template <class Pair, class ReadValue> void ReadPair(Reader& reader, Pair& pair, ReadValue readValue)
{
    while (const uint32_t tag = reader.NextField())
    {
        switch (FieldOf(tag))
        {
        case 1:
            pair.Key = reader.ReadText(tag);
            break;
        case 2:
            pair.Value = readValue(tag);
            break;
        default:
            reader.Skip(tag);
        }
    }
}

void ReadFields(Reader& reader, StringStringPair& pair)
{
    ReadPair(reader, pair, [&](uint32_t tag) { return reader.ReadText(tag); });
}

void ReadFields(Reader& reader, StringBoolPair& pair)
{
    ReadPair(reader, pair, [&](uint32_t tag) { return reader.ReadBool(tag); });
}

void ReadFields(Reader& reader, StringIntPair& pair)
{
    ReadPair(reader, pair, [&](uint32_t tag) { return reader.ReadInt32(tag); });
}

void ReadFields(Reader& reader, StringFloatPair& pair)
{
    ReadPair(reader, pair, [&](uint32_t tag) { return reader.ReadFloat(tag); });
}

// An enumeration read on its own: field 1.
template <class E> requires std::is_enum_v<E> void ReadFields(Reader& reader, E& value)
{
    while (const uint32_t tag = reader.NextField())
    {
        if (FieldOf(tag) == 1)
            value = reader.ReadEnum<E>(tag);
        else
            reader.Skip(tag);
    }
}
} // namespace ModelReaderFields

template <class T> Ref<T> Reader::ReadMessage(uint32_t tag, Ref<T> into)
{
    Ref<T> message = into.IsNull() ? ScriptRuntime::New<T>() : std::move(into);
    switch (WireOf(tag))
    {
    case WireFormatLite::WIRETYPE_LENGTH_DELIMITED:
        InLength([&] { ReadFields(*this, *message); });
        break;
    case WireFormatLite::WIRETYPE_START_GROUP:
        InGroup(tag, [&] { ReadFields(*this, *message); });
        break;
    default:
        ModelSerializationException::Raise(ModelSerializationErrorKind::WireType, "a message field that is neither length-delimited nor a group");
    }
    return message;
}

Ref<System::Object> ReadByKey(TessarineSerializer& serializer, int32_t key, const uint8_t* data, uint32_t size)
{
    Reader reader(data, size);
    return serializer.DeserializeByKey(key, nullptr, reader);
}
} // namespace KolvaneProtocolBuffersModel::ModelWire

namespace KolvaneProtocolBuffersModel
{
Ref<System::Object> TessarineSerializer::DeserializeByKey(int32_t key, System::Object* value, ModelWire::Reader& reader)
{
    Ref<System::Object> result;
    KnownTypes::VisitKey(key, [&]<class T>(std::type_identity<T>) {
        if constexpr (std::is_same_v<T, KnownTypes::Reserved>)
            ModelWire::CheckKeyClass<T>(value);
        else if constexpr (KnownTypes::kIsMessageClass<T>)
        {
            if (value != nullptr)
                ModelWire::CheckKeyClass<T>(value);
            Ref<T> message = value != nullptr ? Ref<T>::FromObject(value) : ScriptRuntime::New<T>();
            ModelWire::ReadFields(reader, *message);
            result = std::move(message);
        }
        else
        {
            if (value != nullptr)
                ModelWire::CheckKeyClass<T>(value);
            T read{};
            ModelWire::ReadFields(reader, read);
            result = ScriptRuntime::Box(read);
        }
    });
    return result;
}
} // namespace KolvaneProtocolBuffersModel
