#pragma once
// System.IO.TextReader, the class library's reader of characters (Peek, Read, ReadLine, ReadToEnd),
// and System.IO.StringReader over a string. A line ends at "\n", "\r" or "\r\n"; the end gives -1
// from Read and Peek and null from ReadLine. A closed reader raises ObjectDisposedException. One thread
// at a time.
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace System
{
class String;
}

namespace System::IO
{
class TextReader : public Object, public IDisposable
{
    SCRIPT_CLASS(TextReader, Object)

public:
    virtual int32_t Peek() = 0;
    virtual int32_t Read() = 0;
    // Built on Read and Peek unless a reader knows better.
    virtual ScriptRuntime::Ref<String> ReadLine();
    virtual ScriptRuntime::Ref<String> ReadToEnd();
    virtual void Close() {}
    void Dispose() override { Close(); }
};

class StringReader : public TextReader
{
    SCRIPT_CLASS(StringReader, TextReader)

public:
    void Ctor(ScriptRuntime::Ref<String> s); // null raises ArgumentNullException

    int32_t Peek() override;
    int32_t Read() override;
    ScriptRuntime::Ref<String> ReadLine() override;
    ScriptRuntime::Ref<String> ReadToEnd() override;
    void Close() override;

    ScriptRuntime::Ref<String> m_Text; // null once closed
    int32_t m_Position = 0;

private:
    const String& Text() const;
};
} // namespace System::IO
