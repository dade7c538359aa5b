/*
 * Encodes numbers, strings and byte blocks onto a stream, in the form BinaryReader decodes.
 * Numbers and length prefixes are copied into the shared m_Buffer by WriteBytesOf and handed on at
 * once, while strings and blocks go to the stream as arrays. Nothing is held back between calls,
 * and Output raises once Close has dropped the stream.
 */
#include "StandIns/ScriptRuntime/BinaryWriter.h"

#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"

#include <bit>
#include <cstring>
#include <string>

namespace System::IO
{
using ScriptRuntime::Ref;

static_assert(std::endian::native == std::endian::little, "numbers are written by copying little-endian bytes");

void BinaryWriter::Ctor(Ref<Stream> output)
{
    // In .NET's UTF8Encoding these flags mean no byte-order mark and an exception for malformed
    // text, whereas the reader's default replaces malformed bytes.
    Ref<Text::UTF8Encoding> strict = ScriptRuntime::New<Text::UTF8Encoding>(false, true);
    Ctor(static_cast<Ref<Stream>&&>(output), strict, false);
}

void BinaryWriter::Ctor(Ref<Stream> output, Ref<Text::Encoding> encoding)
{
    Ctor(static_cast<Ref<Stream>&&>(output), static_cast<Ref<Text::Encoding>&&>(encoding), false);
}

// As in the reader, every check precedes the first assignment.
void BinaryWriter::Ctor(Ref<Stream> output, Ref<Text::Encoding> encoding, bool leaveOpen)
{
    Object::Ctor();
    if (output.IsNull())
        ScriptRuntime::ThrowArgumentNull("output");
    if (encoding.IsNull())
        ScriptRuntime::ThrowArgumentNull("encoding");
    if (!output->get_CanWrite())
        ScriptRuntime::ThrowArgument("Stream was not writable.");
    m_Stream = static_cast<Ref<Stream>&&>(output);
    m_Encoding = static_cast<Ref<Text::Encoding>&&>(encoding);
    m_Buffer = Array<uint8_t>::New(16);
    m_LeaveOpen = leaveOpen;
}

Stream& BinaryWriter::Output()
{
    if (m_Stream.IsNull())
        ScriptRuntime::RaiseNew<ObjectDisposedException>("Cannot access a closed file.");
    return *m_Stream.Get();
}

// count must not exceed m_Buffer's 16 bytes. Fetching the stream first makes a closed writer raise
// before anything is copied.
void BinaryWriter::WriteBytesOf(const void* value, int32_t count)
{
    Stream& output = Output();
    std::memcpy(m_Buffer->Data(), value, static_cast<size_t>(count));
    output.Write(m_Buffer, 0, count);
}

void BinaryWriter::Write(bool value)
{
    const uint8_t byte = value ? 1 : 0;
    WriteBytesOf(&byte, 1);
}

void BinaryWriter::Write(uint8_t value)
{
    WriteBytesOf(&value, 1);
}

void BinaryWriter::Write(int16_t value)
{
    WriteBytesOf(&value, 2);
}

void BinaryWriter::Write(uint16_t value)
{
    WriteBytesOf(&value, 2);
}

void BinaryWriter::Write(int32_t value)
{
    WriteBytesOf(&value, 4);
}

void BinaryWriter::Write(uint32_t value)
{
    WriteBytesOf(&value, 4);
}

void BinaryWriter::Write(int64_t value)
{
    WriteBytesOf(&value, 8);
}

void BinaryWriter::Write(uint64_t value)
{
    WriteBytesOf(&value, 8);
}

// The bit pattern is written unchanged, so NaN payloads and negative zero survive.
void BinaryWriter::Write(float value)
{
    WriteBytesOf(&value, 4);
}

void BinaryWriter::Write(double value)
{
    WriteBytesOf(&value, 8);
}

// 300 becomes AC 02: the low seven bits 0x2C with the "more" bit, then 2.
void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    uint8_t bytes[5];
    int32_t count = 0;
    // Shifting an unsigned copy brings in zeros, so negative values end too: -1 takes five bytes,
    // FF FF FF FF 0F, which is the most the array has to hold.
    for (uint32_t rest = static_cast<uint32_t>(value);; rest >>= 7)
    {
        bytes[count++] = static_cast<uint8_t>((rest & 0x7F) | (rest > 0x7F ? 0x80 : 0));
        if (rest <= 0x7F)
            break;
    }
    WriteBytesOf(bytes, count);
}

void BinaryWriter::Write(Ref<String> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowArgumentNull("value");
    // Encoding comes before the prefix because the prefix counts encoded bytes, not characters. If
    // Encode throws, nothing has been written yet.
    const std::string encoded = m_Encoding->Encode(value->View());
    Write7BitEncodedInt(static_cast<int32_t>(encoded.size()));
    // An empty string is just the prefix byte 0.
    if (encoded.empty())
        return;
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(encoded.size()));
    std::memcpy(bytes->Data(), encoded.data(), encoded.size());
    Output().Write(bytes, 0, bytes->Length());
}

// No length is written, so whoever reads the block must know its size.
void BinaryWriter::Write(Ref<Array<uint8_t>> buffer)
{
    if (buffer.IsNull())
        ScriptRuntime::ThrowArgumentNull("buffer");
    Output().Write(buffer, 0, buffer->Length());
}

void BinaryWriter::Write(Ref<Array<uint8_t>> buffer, int32_t index, int32_t count)
{
    // The range is not checked here; the stream receives the arguments as given.
    Output().Write(static_cast<Ref<Array<uint8_t>>&&>(buffer), index, count);
}

void BinaryWriter::Flush()
{
    Output().Flush();
}

void BinaryWriter::Close()
{
    if (!m_Stream.IsNull() && !m_LeaveOpen)
        m_Stream->Close();
    // Clearing the reference makes a second Close harmless and later writes raise.
    m_Stream = Ref<Stream>();
}
} // namespace System::IO
