#pragma once
// System.IO.BinaryReader: little-endian numbers and length-prefixed strings from a stream, as the class
// library's reader writes them (BinaryWriter.h). A string's prefix is its UTF-8 byte count, seven bits
// per byte with the high bit meaning "more": more than five bytes raise FormatException, a negative
// count IOException, a count beyond what the stream still holds EndOfStreamException before anything of
// that size is allocated. Text decodes through the reader's encoding (by default UTF-8 replacing
// malformed bytes with U+FFFD). Every read past the end raises EndOfStreamException. Close (Dispose)
// closes the stream unless the reader was made to leave it open. One thread at a time.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <cstdint>

namespace System::IO
{
class BinaryReader : public Object, public IDisposable
{
    SCRIPT_CLASS(BinaryReader, Object)

public:
    // A null stream or encoding raises ArgumentNullException, an unreadable stream ArgumentException.
    void Ctor(ScriptRuntime::Ref<Stream> input);
    void Ctor(ScriptRuntime::Ref<Stream> input, ScriptRuntime::Ref<Text::Encoding> encoding);
    void Ctor(ScriptRuntime::Ref<Stream> input, ScriptRuntime::Ref<Text::Encoding> encoding, bool leaveOpen);

    ScriptRuntime::Ref<Stream> get_BaseStream() { return m_Stream; }
    virtual bool ReadBoolean();
    virtual uint8_t ReadByte();
    virtual int16_t ReadInt16();
    virtual uint16_t ReadUInt16();
    virtual int32_t ReadInt32();
    virtual uint32_t ReadUInt32();
    virtual int64_t ReadInt64();
    virtual uint64_t ReadUInt64();
    virtual float ReadSingle();
    virtual double ReadDouble();
    virtual ScriptRuntime::Ref<String> ReadString();
    // Up to count bytes (fewer at the end); a negative count raises ArgumentOutOfRangeException.
    virtual ScriptRuntime::Ref<Array<uint8_t>> ReadBytes(int32_t count);
    int32_t Read7BitEncodedInt();
    virtual void Close();
    void Dispose() override { Close(); }

    ScriptRuntime::Ref<Stream> m_Stream; // null once closed
    ScriptRuntime::Ref<Text::Encoding> m_Encoding;
    ScriptRuntime::Ref<Array<uint8_t>> m_Buffer; // the bytes of one number
    bool m_LeaveOpen = false;

private:
    // Reads exactly count (at most the buffer's 16) bytes into m_Buffer.
    const uint8_t* Fill(int32_t count);
    Stream& Input();
};
} // namespace System::IO
