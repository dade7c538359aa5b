/*
 * Decodes numbers, strings and byte blocks from a stream. Fixed-size numbers other than single
 * bytes pass through Fill, which gathers their bytes in the shared m_Buffer, and Load, which
 * copies them into a value; ReadString and ReadBytes read into arrays of their own. Stream access
 * goes through Input, which raises once Close has dropped the stream. A read that fails midway
 * does not put back the bytes it consumed.
 */
#include "StandIns/ScriptRuntime/BinaryReader.h"

#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/IOError.h"
#include "StandIns/ScriptRuntime/String.h"

#include <bit>
#include <cstring>
#include <string>

namespace System::IO
{
using ScriptRuntime::Ref;

static_assert(std::endian::native == std::endian::little, "numbers are read by copying little-endian bytes");

namespace BinaryReaderCpp
{
// Strings are read in pieces of this size, so a length prefix never allocates more than the stream holds.
constexpr int32_t kStringChunk = 4096;
// Seven bits per byte: a 32-bit count takes at most five bytes.
constexpr int kMaxPrefixShift = 35;

[[noreturn]] void RaiseEndOfStream()
{
    ScriptRuntime::RaiseNew<EndOfStreamException>("Unable to read beyond the end of the stream.");
}

// Copying with memcpy avoids the alignment and aliasing trouble of casting the byte pointer to T.
template <class T> T Load(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
} // namespace BinaryReaderCpp

void BinaryReader::Ctor(Ref<Stream> input)
{
    Ctor(static_cast<Ref<Stream>&&>(input), ScriptRuntime::New<Text::UTF8Encoding>(), false);
}

void BinaryReader::Ctor(Ref<Stream> input, Ref<Text::Encoding> encoding)
{
    Ctor(static_cast<Ref<Stream>&&>(input), static_cast<Ref<Text::Encoding>&&>(encoding), false);
}

// The other overloads end here. All checks come before the fields are set, so a rejected argument
// leaves the reader without a stream.
void BinaryReader::Ctor(Ref<Stream> input, Ref<Text::Encoding> encoding, bool leaveOpen)
{
    Object::Ctor();
    if (input.IsNull())
        ScriptRuntime::ThrowArgumentNull("input");
    if (encoding.IsNull())
        ScriptRuntime::ThrowArgumentNull("encoding");
    if (!input->get_CanRead())
        ScriptRuntime::ThrowArgument("Stream was not readable.");
    m_Stream = static_cast<Ref<Stream>&&>(input);
    m_Encoding = static_cast<Ref<Text::Encoding>&&>(encoding);
    m_Buffer = Array<uint8_t>::New(16);
    m_LeaveOpen = leaveOpen;
}

Stream& BinaryReader::Input()
{
    if (m_Stream.IsNull())
        ScriptRuntime::RaiseNew<ObjectDisposedException>("Cannot access a closed file.");
    return *m_Stream.Get();
}

// The result points into m_Buffer and holds only until the next Fill, so callers decode it at
// once.
const uint8_t* BinaryReader::Fill(int32_t count)
{
    Stream& input = Input();
    for (int32_t done = 0; done < count;)
    {
        // A stream may return fewer bytes than asked. If 8 are wanted and 3 arrive, the next call
        // asks for 5 at offset 3; only a read of 0 means the end.
        const int32_t read = input.Read(m_Buffer, done, count - done);
        if (read == 0)
            BinaryReaderCpp::RaiseEndOfStream();
        done += read;
    }
    return m_Buffer->Data();
}

// Any nonzero byte counts as true, not just 1.
bool BinaryReader::ReadBoolean()
{
    return *Fill(1) != 0;
}

uint8_t BinaryReader::ReadByte()
{
    // The stream reports its end as a negative number, which is why the value stays an int32_t
    // until it has been tested.
    const int32_t value = Input().ReadByte();
    if (value < 0)
        BinaryReaderCpp::RaiseEndOfStream();
    return static_cast<uint8_t>(value);
}

int16_t BinaryReader::ReadInt16()
{
    return BinaryReaderCpp::Load<int16_t>(Fill(2));
}

uint16_t BinaryReader::ReadUInt16()
{
    return BinaryReaderCpp::Load<uint16_t>(Fill(2));
}

int32_t BinaryReader::ReadInt32()
{
    return BinaryReaderCpp::Load<int32_t>(Fill(4));
}

uint32_t BinaryReader::ReadUInt32()
{
    return BinaryReaderCpp::Load<uint32_t>(Fill(4));
}

int64_t BinaryReader::ReadInt64()
{
    return BinaryReaderCpp::Load<int64_t>(Fill(8));
}

uint64_t BinaryReader::ReadUInt64()
{
    return BinaryReaderCpp::Load<uint64_t>(Fill(8));
}

float BinaryReader::ReadSingle()
{
    return BinaryReaderCpp::Load<float>(Fill(4));
}

double BinaryReader::ReadDouble()
{
    return BinaryReaderCpp::Load<double>(Fill(8));
}

// The lowest seven bits come first. Bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
int32_t BinaryReader::Read7BitEncodedInt()
{
    uint32_t value = 0;
    for (int shift = 0;; shift += 7)
    {
        // Shifts 0 to 28 cover five bytes; if the fifth still has its high bit set, this raises
        // before a sixth is read.
        if (shift == BinaryReaderCpp::kMaxPrefixShift)
            ScriptRuntime::RaiseNew<FormatException>("Too many bytes in what should have been a 7 bit encoded Int32.");
        const uint8_t next = ReadByte();
        // At shift 28 only the low four bits of the byte fit in 32 bits, and higher ones are lost.
        // FF FF FF FF 0F gives -1, so a negative result is possible and ReadString has to test for
        // it.
        value |= uint32_t(next & 0x7F) << shift;
        if ((next & 0x80) == 0)
            return static_cast<int32_t>(value);
    }
}

Ref<String> BinaryReader::ReadString()
{
    const int32_t length = Read7BitEncodedInt();
    if (length < 0)
        ScriptRuntime::RaiseNew<IOException>("BinaryReader encountered an invalid string length of " +
                                             std::to_string(length) + " characters.");
    if (length == 0)
        return String::Empty();
    Stream& input = Input();
    // A seekable stream reveals a false length up front. For others the chunked loop finds out,
    // having gathered only what really arrived.
    if (input.get_CanSeek() && input.get_Length() - input.get_Position() < length)
        BinaryReaderCpp::RaiseEndOfStream();
    std::string bytes;
    Ref<Array<uint8_t>> chunk = Array<uint8_t>::New(length < BinaryReaderCpp::kStringChunk ? length
                                                                                          : BinaryReaderCpp::kStringChunk);
    while (static_cast<int32_t>(bytes.size()) < length)
    {
        // A length of 10000 is asked for as 4096, 4096 and 1808 bytes when each read is filled.
        const int32_t wanted = length - static_cast<int32_t>(bytes.size());
        const int32_t read = input.Read(chunk, 0, wanted < chunk->Length() ? wanted : chunk->Length());
        if (read == 0)
            BinaryReaderCpp::RaiseEndOfStream();
        bytes.append(reinterpret_cast<const char*>(chunk->Data()), static_cast<size_t>(read));
    }
    // Decoding waits for all the bytes because a multi-byte character may straddle two chunks.
    return m_Encoding->Decode(bytes);
}

Ref<Array<uint8_t>> BinaryReader::ReadBytes(int32_t count)
{
    if (count < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("count");
    Stream& input = Input();
    if (input.get_CanSeek())
    {
        // Asking for 100 bytes with 30 left allocates 30. A position past the end makes left
        // negative, which counts as 0. The narrowing is lossless because left is below count
        // there.
        const int64_t left = input.get_Length() - input.get_Position();
        count = left < count ? static_cast<int32_t>(left < 0 ? 0 : left) : count;
    }
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(count);
    int32_t done = 0;
    while (done < count)
    {
        const int32_t read = input.Read(bytes, done, count - done);
        if (read == 0)
            break;
        done += read;
    }
    if (done == count)
        return bytes;
    // Reached when the stream ended early; the copy makes the array's length equal the bytes
    // actually read.
    Ref<Array<uint8_t>> shorter = Array<uint8_t>::New(done);
    std::memcpy(shorter->Data(), bytes->Data(), static_cast<size_t>(done));
    return shorter;
}

void BinaryReader::Close()
{
    if (!m_Stream.IsNull() && !m_LeaveOpen)
        m_Stream->Close();
    // Dropped even when the stream is left open, so later reads raise and a second Close does
    // nothing.
    m_Stream = Ref<Stream>();
}
} // namespace System::IO
