// System.IO.BinaryReader over any bytes in a memory stream: the first byte picks the text decoding
// (replacing or strict) and the rest is read as a run of strings, numbers and byte blocks (each read's
// kind taken from the bytes themselves) until the reader refuses. Checks that only the class library's
// read failures leave it, that the position never passes the end, and that a string read consumes
// exactly its prefix (in however many bytes it was written) and its bytes.
#include "StandIns/ScriptRuntime/BinaryReader.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ScriptRuntime::Ref;
    static const bool s_Started = ScriptRuntime::Initialize();
    (void)s_Started;
    if (size == 0)
        return 0;
    {
        Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(size - 1));
        if (size > 1)
            std::memcpy(bytes->Data(), data + 1, size - 1);
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(bytes);
        Ref<System::Text::Encoding> encoding = (data[0] & 1) != 0
                                                   ? ScriptRuntime::New<System::Text::UTF8Encoding>(false, true)
                                                   : System::Text::Encoding::get_UTF8();
        Ref<System::IO::BinaryReader> reader = ScriptRuntime::New<System::IO::BinaryReader>(stream, encoding);
        try
        {
            for (int32_t step = 0; step < 1000; ++step)
            {
                const int64_t before = stream->get_Position();
                switch (reader->ReadByte() % 5)
                {
                case 0:
                {
                    const int64_t start = stream->get_Position();
                    Ref<System::String> text = reader->ReadString();
                    const int64_t used = stream->get_Position() - start;
                    FUZZ_CHECK(text->GetLength() <= used);
                    stream->set_Position(start);
                    // The prefix need not be minimal: "80 00" is a two-byte zero.
                    const uint32_t length = static_cast<uint32_t>(reader->Read7BitEncodedInt());
                    FUZZ_CHECK(used == stream->get_Position() - start + length);
                    stream->set_Position(start + used);
                    break;
                }
                case 1:
                    reader->ReadInt32();
                    break;
                case 2:
                    reader->ReadDouble();
                    break;
                case 3:
                    FUZZ_CHECK(reader->ReadBytes(reader->ReadByte())->Length() <= 255);
                    break;
                default:
                    reader->ReadInt64();
                    break;
                }
                FUZZ_CHECK(stream->get_Position() > before);
                FUZZ_CHECK(stream->get_Position() <= stream->get_Length());
            }
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            FUZZ_CHECK(e.Is<System::IO::EndOfStreamException>() || e.Is<System::IO::IOException>() ||
                       e.Is<System::FormatException>() || e.Is<System::Text::DecoderFallbackException>());
            FUZZ_CHECK(stream->get_Position() <= stream->get_Length());
        }
    }
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}
