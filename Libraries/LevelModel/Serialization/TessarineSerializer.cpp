/*
 * Frames one model message per document on a stream, with the byte count in front of the body.
 * Both directions first turn the runtime type into a key, which then picks the message's
 * measuring, writing or reading in ModelWire. Writing measures the value, fills one buffer and
 * hands it to the stream in a single call. Reading takes the count, checks it, loads the whole
 * body and parses it from memory.
 */
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"

#include "Libraries/LevelModel/Serialization/ModelWire.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace KolvaneProtocolBuffersModel
{
namespace TessarineSerializerDocuments
{
constexpr int32_t kCountBytes = 4;

[[noreturn]] void RefuseTruncated(const char* message)
{
    ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, message);
}

// Reads up to count bytes into buffer from offset on; answers how many arrived.
int32_t ReadUpTo(System::IO::Stream& stream, const Ref<System::Array<uint8_t>>& buffer, int32_t offset, int32_t count)
{
    int32_t total = 0;
    // A stream may deliver fewer bytes than asked for, so one short read is not yet the end.
    // Callers compare the total with count to notice a stream that ran out.
    while (total < count)
    {
        const int32_t read = stream.Read(buffer, offset + total, count - total);
        if (read <= 0)
            break;
        total += read;
    }
    return total;
}

// The message bytes of a document whose count was read, checked against what the stream has left before
// the buffer is made.
Ref<System::Array<uint8_t>> ReadMessageBytes(System::IO::Stream& stream, uint32_t count)
{
    // Held in 64 bits, so a count of 0x80000000 or more compares as a large number, not a negative
    // one.
    const int64_t left = std::max<int64_t>(stream.get_Length() - stream.get_Position(), 0);
    // The coded stream counts in int, so 2 GiB and more is refused as well.
    if (count > left || count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        RefuseTruncated("a document count beyond the data");
    const int32_t length = static_cast<int32_t>(count);
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(length);
    // The length check above relies on what the stream reports; this one covers a stream that then
    // delivers less.
    if (ReadUpTo(stream, bytes, 0, length) != length)
        RefuseTruncated("the stream ends inside a document");
    return bytes;
}
} // namespace TessarineSerializerDocuments

using namespace TessarineSerializerDocuments;

void TessarineSerializer::Ctor()
{
    Object::Ctor();
}

int32_t TessarineSerializer::GetKeyImpl(Ref<System::Type> type)
{
    if (type.IsNull())
        return -1;
    ScriptRuntime::Class* wanted = type->GetRuntimeClass();
    int32_t found = -1;
    // Tries the keys in ascending order and stops at the first whose class is the wanted one.
    // Reserved keys are passed over at compile time and so are never answered.
    for (int32_t key = 0; key < KnownTypes::kKeyCount && found < 0; ++key)
    {
        KnownTypes::VisitKey(key, [&]<class T>(std::type_identity<T>) {
            if constexpr (!std::is_same_v<T, KnownTypes::Reserved>)
            {
                if (ScriptRuntime::ClassOf<T>() == wanted)
                    found = key;
            }
        });
    }
    return found;
}

void TessarineSerializer::WriteDocument(Ref<System::IO::Stream> stream, Ref<System::Object> value, Ref<System::Type> type)
{
    if (value.IsNull())
        ScriptRuntime::ThrowArgumentNull("value");
    const int32_t key = GetKeyImpl(type);
    if (key < 0)
        ModelSerializationException::Raise(ModelSerializationErrorKind::WrongType, "the type is not a level model type");
    // Has to come before measuring, which receives only the key and a bare object pointer.
    KnownTypes::VisitKey(key, [&]<class T>(std::type_identity<T>) { ModelWire::CheckKeyClass<T>(value.GetObject()); });
    // Filled by the measuring pass and handed on to the writing pass, so the value must stay
    // unchanged between the two.
    std::vector<uint64_t> subMessageSizes;
    const uint32_t size = ModelWire::MeasureByKey(key, value.GetObject(), subMessageSizes);
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(size) + kCountBytes);
    uint8_t* data = bytes->Data();
    // Lowest byte first: a size of 300 (0x12C) becomes 2C 01 00 00.
    for (int32_t i = 0; i < kCountBytes; ++i)
        data[i] = static_cast<uint8_t>(size >> (8 * i));
    ModelWire::WriteByKey(*this, key, value.GetObject(), data + kCountBytes, size, subMessageSizes);
    stream->Write(bytes, 0, bytes->Length());
}

Ref<System::Object> TessarineSerializer::ReadDocument(Ref<System::IO::Stream> stream, Ref<System::Type> type)
{
    // The count is checked against the bytes left, which only a seekable stream can tell.
    if (!stream->get_CanSeek())
        ScriptRuntime::ThrowArgument("document reads need a seekable stream");
    // Resolved before anything is read, so a wrong type leaves the stream's position where it was.
    const int32_t key = GetKeyImpl(type);
    if (key < 0)
        ModelSerializationException::Raise(ModelSerializationErrorKind::WrongType, "the type is not a level model type");
    Ref<System::Array<uint8_t>> countBytes = System::Array<uint8_t>::New(kCountBytes);
    const int32_t countRead = ReadUpTo(*stream, countBytes, 0, kCountBytes);
    // No bytes at all is the regular end of the documents; one to three bytes is a count cut
    // short.
    if (countRead == 0)
        return Ref<System::Object>();
    if (countRead != kCountBytes)
        RefuseTruncated("the stream ends inside a document count");
    uint32_t count = 0;
    // Widened before the shift, as a top byte of 0x80 or more would otherwise reach the sign bit
    // of an int.
    for (int32_t i = 0; i < kCountBytes; ++i)
        count |= static_cast<uint32_t>(countBytes->Data()[i]) << (8 * i);
    // A count of 0 still goes on to the reader with an empty body, unlike the null answered at the
    // end of the stream.
    Ref<System::Array<uint8_t>> bytes = ReadMessageBytes(*stream, count);
    return ModelWire::ReadByKey(*this, key, bytes->Data(), count);
}
} // namespace KolvaneProtocolBuffersModel
