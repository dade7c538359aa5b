// The level model's writers: one per known type, each written once over a sink that either measures
// or writes, so the length a sub-message's prefix needs comes from the same code that writes it (a coded
// stream only writes forward).
#include "Libraries/LevelModel/Serialization/ModelWire.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

namespace KolvaneProtocolBuffersModel::ModelWire
{
using google::protobuf::io::ArrayOutputStream;
using google::protobuf::io::CodedOutputStream;
using google::protobuf::internal::WireFormatLite;
using System::Collections::Generic::List;
using WireType = WireFormatLite::WireType;

namespace ModelWriterSinks
{
// One level further down the tree; a cycle never ends, so it meets the limit too.
int32_t Deeper(int32_t depth)
{
    if (depth >= KnownTypes::kNestingLimit)
        ModelSerializationException::Raise(ModelSerializationErrorKind::TooDeep, "messages nest deeper than the limit (or in a cycle)");
    return depth + 1;
}

// Counts the bytes that Writer would write.
class Measure
{
public:
    explicit Measure(int32_t depth) : m_Depth(depth) {}

    void Tag(int32_t field, WireType type) { m_Size += CodedOutputStream::VarintSize32(WireFormatLite::MakeTag(field, type)); }
    void Varint(uint64_t value) { m_Size += CodedOutputStream::VarintSize64(value); }
    void Fixed32(uint32_t) { m_Size += 4; }
    void Text(const std::string& bytes) { m_Size += CodedOutputStream::VarintSize64(bytes.size()) + bytes.size(); }
    template <class T> void SubMessage(const T& message);

    uint64_t GetSize() const { return m_Size; }

private:
    uint64_t m_Size = 0;
    int32_t m_Depth;
};
} // namespace ModelWriterSinks

// Writes through the coded stream into a buffer of the measured size.
class Writer
{
public:
    Writer(uint8_t* out, uint32_t size) : m_Buffer(out, static_cast<int>(size)), m_Out(&m_Buffer) {}

    void Tag(int32_t field, WireType type) { m_Out.WriteTag(WireFormatLite::MakeTag(field, type)); }
    void Varint(uint64_t value) { m_Out.WriteVarint64(value); }
    void Fixed32(uint32_t value) { m_Out.WriteLittleEndian32(value); }
    void Text(const std::string& bytes)
    {
        m_Out.WriteVarint64(bytes.size());
        m_Out.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    }
    template <class T> void SubMessage(const T& message);

private:
    ArrayOutputStream m_Buffer;
    CodedOutputStream m_Out;
    int32_t m_Depth = 0;
};

namespace ModelWriterSinks
{
// Field writers, shared by both sinks. Each writes its field unconditionally; the message writers
// below leave out the fields that hold their defaults.
template <class Sink> void WriteUnsigned(Sink& sink, int32_t field, uint64_t value)
{
    sink.Tag(field, WireFormatLite::WIRETYPE_VARINT);
    sink.Varint(value);
}

// Sign-extended to 64 bits, so a negative value takes 10 bytes.
template <class Sink> void WriteInt32(Sink& sink, int32_t field, int32_t value)
{
    WriteUnsigned(sink, field, static_cast<uint64_t>(static_cast<int64_t>(value)));
}

template <class Sink> void WriteFloat(Sink& sink, int32_t field, float value)
{
    sink.Tag(field, WireFormatLite::WIRETYPE_FIXED32);
    sink.Fixed32(std::bit_cast<uint32_t>(value));
}

template <class Sink> void WriteText(Sink& sink, int32_t field, const Ref<System::String>& text)
{
    sink.Tag(field, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
    sink.Text(text->ToUtf8());
}

template <class Sink, class E> void WriteMember(Sink& sink, int32_t field, E value)
{
    const int32_t number = static_cast<int32_t>(value);
    if (!KnownTypes::IsMember<E>(number))
        ModelSerializationException::Raise(ModelSerializationErrorKind::Enumeration, "an enumeration value is not a member");
    WriteInt32(sink, field, number);
}

// Every enumeration field counts 0 as its default, also where 0 is not a member.
template <class Sink, class E> void WriteEnumField(Sink& sink, int32_t field, E value)
{
    if (static_cast<int32_t>(value) != 0)
        WriteMember(sink, field, value);
}

template <class Sink, class T> void WriteMessageField(Sink& sink, int32_t field, const Ref<T>& message)
{
    if (message.IsNull())
        ModelSerializationException::Raise(ModelSerializationErrorKind::WrongType, "a list holds a missing message");
    sink.Tag(field, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
    sink.SubMessage(*message);
}

// One occurrence per element, in list order (never packed); a missing list writes nothing.
template <class Sink, class T> void WriteRepeated(Sink& sink, int32_t field, const Ref<List<T>>& list)
{
    if (list.IsNull())
        return;
    for (const Ref<T>& element : *list)
        WriteMessageField(sink, field, element);
}

// The message writers, fields in ascending number.
template <class Sink> void WriteFields(Sink& sink, const UInt16Message& message)
{
    if (message.Value != 0)
        WriteUnsigned(sink, 1, message.Value);
}

template <class Sink> void WriteFields(Sink& sink, const Vector2Message& message)
{
    if (message.X != 0.0f)
        WriteFloat(sink, 1, message.X);
    if (message.Y != 0.0f)
        WriteFloat(sink, 2, message.Y);
}

template <class Sink> void WriteFields(Sink& sink, const Vector3Message& message)
{
    if (message.X != 0.0f)
        WriteFloat(sink, 1, message.X);
    if (message.Y != 0.0f)
        WriteFloat(sink, 2, message.Y);
    if (message.Z != 0.0f)
        WriteFloat(sink, 3, message.Z);
}

template <class Sink> void WriteFields(Sink& sink, const Vector4Message& message)
{
    if (message.X != 0.0f)
        WriteFloat(sink, 1, message.X);
    if (message.Y != 0.0f)
        WriteFloat(sink, 2, message.Y);
    if (message.Z != 0.0f)
        WriteFloat(sink, 3, message.Z);
    if (message.W != 0.0f)
        WriteFloat(sink, 4, message.W);
}

template <class Sink> void WriteFields(Sink& sink, const PackedSegment& segment)
{
    if (segment.Word != 0)
        WriteUnsigned(sink, 1, segment.Word);
}

template <class Sink> void WriteFields(Sink& sink, const BridgeModelMessage& model)
{
    WriteRepeated(sink, 1, model.Segments);
    WriteEnumField(sink, 21, model.Shift);
}

template <class Sink> void WriteFields(Sink& sink, const LegacySegmentMessage& segment)
{
    WriteEnumField(sink, 1, segment.Kind);
    if (!segment.Start.IsNull())
        WriteMessageField(sink, 2, segment.Start);
    if (!segment.End.IsNull())
        WriteMessageField(sink, 3, segment.End);
    WriteEnumField(sink, 4, segment.Mode);
}

template <class Sink> void WriteFields(Sink& sink, const LegacyBridgeModelMessage& model)
{
    WriteRepeated(sink, 1, model.Segments);
}

template <class Sink> void WriteFields(Sink& sink, const BridgeFileHeaderMessage& header)
{
    WriteEnumField(sink, 21, header.Version);
}

// Pairs: the name when present; the value always, except a text value only when present.
template <class Sink, class Pair> void WritePairName(Sink& sink, const Pair& pair)
{
    if (!pair.Key.IsNull())
        WriteText(sink, 1, pair.Key);
}

template <class Sink> void WriteFields(Sink& sink, const StringStringPair& pair)
{
    WritePairName(sink, pair);
    if (!pair.Value.IsNull())
        WriteText(sink, 2, pair.Value);
}

template <class Sink> void WriteFields(Sink& sink, const StringBoolPair& pair)
{
    WritePairName(sink, pair);
    WriteUnsigned(sink, 2, pair.Value ? 1 : 0);
}

template <class Sink> void WriteFields(Sink& sink, const StringIntPair& pair)
{
    WritePairName(sink, pair);
    WriteInt32(sink, 2, pair.Value);
}

template <class Sink> void WriteFields(Sink& sink, const StringFloatPair& pair)
{
    WritePairName(sink, pair);
    WriteFloat(sink, 2, pair.Value);
}

// An enumeration written on its own: field 1, also for member 0.
template <class Sink, class E> requires std::is_enum_v<E> void WriteFields(Sink& sink, const E& value)
{
    WriteMember(sink, 1, value);
}

template <class T> void Measure::SubMessage(const T& message)
{
    Measure inner(Deeper(m_Depth));
    WriteFields(inner, message);
    m_Size += CodedOutputStream::VarintSize64(inner.GetSize()) + inner.GetSize();
}

// The value behind a known key's object: the message itself, or the boxed value.
template <class T> const T& ValueOf(System::Object* value)
{
    if constexpr (KnownTypes::kIsMessageClass<T>)
        return static_cast<const T&>(*value);
    else
        return ScriptRuntime::Unbox<T>(value);
}
} // namespace ModelWriterSinks

using namespace ModelWriterSinks;

template <class T> void Writer::SubMessage(const T& message)
{
    const int32_t depth = Deeper(m_Depth);
    Measure inner(depth);
    WriteFields(inner, message);
    m_Out.WriteVarint64(inner.GetSize());
    m_Depth = depth;
    WriteFields(*this, message);
    m_Depth = depth - 1;
}

uint32_t MeasureByKey(int32_t key, System::Object* value)
{
    uint64_t size = 0;
    KnownTypes::VisitKey(key, [&]<class T>(std::type_identity<T>) {
        if constexpr (!std::is_same_v<T, KnownTypes::Reserved>)
        {
            Measure measure(0);
            WriteFields(measure, ValueOf<T>(value));
            size = measure.GetSize();
        }
    });
    // The document's count is 32 bits, and the coded streams count in int.
    if (size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        ModelSerializationException::Raise(ModelSerializationErrorKind::Overflow, "the message is larger than 2 GiB");
    return static_cast<uint32_t>(size);
}

void WriteByKey(TessarineSerializer& serializer, int32_t key, System::Object* value, uint8_t* out, uint32_t size)
{
    Writer writer(out, size);
    serializer.SerializeByKey(key, value, writer);
}
} // namespace KolvaneProtocolBuffersModel::ModelWire

namespace KolvaneProtocolBuffersModel
{
void TessarineSerializer::SerializeByKey(int32_t key, System::Object* value, ModelWire::Writer& writer)
{
    KnownTypes::VisitKey(key, [&]<class T>(std::type_identity<T>) {
        ModelWire::CheckKeyClass<T>(value);
        if constexpr (!std::is_same_v<T, KnownTypes::Reserved>)
            ModelWire::WriteFields(writer, ModelWire::ValueOf<T>(value));
    });
}
} // namespace KolvaneProtocolBuffersModel
