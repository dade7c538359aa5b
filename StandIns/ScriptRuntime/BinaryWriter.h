#pragma once
// System.IO.BinaryWriter: little-endian numbers and length-prefixed strings (the prefix is the UTF-8
// byte count, seven bits per byte, least significant first, the high bit meaning "more") into a stream.
// It keeps no buffer of its own: every byte has reached the stream when a write returns. Text encodes
// through the writer's encoding (by default UTF-8 that raises EncoderFallbackException for an unpaired
// surrogate). Close (Dispose) closes the stream unless the writer was made to leave it open. One thread
// at a time.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <cstdint>

namespace System::IO
{
class BinaryWriter : public Object, public IDisposable
{
    SCRIPT_CLASS(BinaryWriter, Object)

public:
    // A null stream or encoding raises ArgumentNullException, an unwritable stream ArgumentException.
    void Ctor(ScriptRuntime::Ref<Stream> output);
    void Ctor(ScriptRuntime::Ref<Stream> output, ScriptRuntime::Ref<Text::Encoding> encoding);
    void Ctor(ScriptRuntime::Ref<Stream> output, ScriptRuntime::Ref<Text::Encoding> encoding, bool leaveOpen);

    ScriptRuntime::Ref<Stream> get_BaseStream() { return m_Stream; }
    virtual void Write(bool value);
    virtual void Write(uint8_t value);
    virtual void Write(int16_t value);
    virtual void Write(uint16_t value);
    virtual void Write(int32_t value);
    virtual void Write(uint32_t value);
    virtual void Write(int64_t value);
    virtual void Write(uint64_t value);
    virtual void Write(float value);
    virtual void Write(double value);
    virtual void Write(ScriptRuntime::Ref<String> value); // null raises ArgumentNullException
    virtual void Write(ScriptRuntime::Ref<Array<uint8_t>> buffer);
    virtual void Write(ScriptRuntime::Ref<Array<uint8_t>> buffer, int32_t index, int32_t count);
    void Write7BitEncodedInt(int32_t value);
    virtual void Flush();
    virtual void Close();
    void Dispose() override { Close(); }

    ScriptRuntime::Ref<Stream> m_Stream; // null once closed
    ScriptRuntime::Ref<Text::Encoding> m_Encoding;
    ScriptRuntime::Ref<Array<uint8_t>> m_Buffer; // the bytes of one number or prefix
    bool m_LeaveOpen = false;

private:
    Stream& Output();
    // Writes the first count bytes of value (a number, little-endian on this host).
    void WriteBytesOf(const void* value, int32_t count);
};
} // namespace System::IO
